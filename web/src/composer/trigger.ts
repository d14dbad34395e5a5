// What the text before the caret is asking for: an "@" mention or a "#" tag, with what has been
// typed after it so far.

export interface Trigger {
  kind: 'mention' | 'tag';
  /** Where the "@" or "#" stands. */
  start: number;
  /** What follows it, without the opening quote of a quoted tag. */
  query: string;
  quoted: boolean;
}

// A lone "@" or "#" already asks: every candidate is offered.
const MENTION = /(?:^|[^\p{L}\p{N}_.\-@])@([\p{L}\p{N}_.-]*)$/u;
const TAG = /(?:^|[\s([{])#("[^"\n]*|[\p{L}\p{N}_-]*)$/u;

export function pickerTrigger(before: string, offers: { mentions: boolean; tags: boolean }): Trigger | null {
  if (offers.mentions) {
    const found = MENTION.exec(before);
    if (found) return { kind: 'mention', start: before.length - found[1].length - 1, query: found[1], quoted: false };
  }
  if (offers.tags) {
    const found = TAG.exec(before);
    if (found) {
      const quoted = found[1].startsWith('"');
      return { kind: 'tag', start: before.length - found[1].length - 1, query: quoted ? found[1].slice(1) : found[1], quoted };
    }
  }
  return null;
}

/** The same trigger at the same place keeps its dismissal; another one does not. */
export const triggerKey = (trigger: Trigger | null) => (trigger ? `${trigger.kind}:${trigger.start}` : '');
