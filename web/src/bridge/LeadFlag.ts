import { useEffect, useState } from 'react';
import { askIsLead, onLeadChange } from './windows';

/**
 * Whether this window is the lead window: false until the first answer, asked again on every
 * "window-lead" event. Only the newest question's answer counts, and none after stop.
 */
export class LeadFlag {
  private asked = 0;
  private stopped = false;
  private stopListening: () => void = () => {};
  value = false;

  constructor(private readonly changed: (lead: boolean) => void) {}

  start(): () => void {
    this.ask();
    this.stopListening = onLeadChange(() => this.ask());
    return () => this.stop();
  }

  stop(): void {
    this.stopped = true;
    this.stopListening();
  }

  private ask(): void {
    const question = ++this.asked;
    void askIsLead().then((lead) => {
      if (this.stopped || question !== this.asked || lead === this.value) return;
      this.value = lead;
      this.changed(lead);
    });
  }
}

export function useLeadFlag(): boolean {
  const [lead, setLead] = useState(false);
  useEffect(() => new LeadFlag(setLead).start(), []);
  return lead;
}
