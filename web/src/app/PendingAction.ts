// An action held back for a few seconds so it can be undone: carried out when the time is up,
// when another one starts, or when its owner goes away; undo drops it without a call.
import { useEffect, useRef, useState } from 'react';

export const UNDO_WINDOW_MS = 5000;

export class PendingAction<T> {
  private held: { value: T; timer: ReturnType<typeof setTimeout> } | null = null;

  constructor(
    private readonly run: (value: T) => void,
    private readonly changed: (value: T | null) => void = () => {},
    private readonly delay = UNDO_WINDOW_MS,
  ) {}

  get value(): T | null {
    return this.held?.value ?? null;
  }

  start(value: T): void {
    this.flush();
    const timer = setTimeout(() => this.flush(), this.delay);
    this.held = { value, timer };
    this.changed(value);
  }

  undo(): void {
    if (!this.held) return;
    clearTimeout(this.held.timer);
    this.held = null;
    this.changed(null);
  }

  /** Carries out what is held now. */
  flush(): void {
    if (!this.held) return;
    const { value, timer } = this.held;
    clearTimeout(timer);
    this.held = null;
    this.changed(null);
    this.run(value);
  }
}

/** A pending action that lives as long as the component; leaving carries it out. */
export function usePendingAction<T>(run: (value: T) => void): { pending: T | null; start(value: T): void; undo(): void } {
  const [pending, setPending] = useState<T | null>(null);
  const newest = useRef(run);
  newest.current = run;
  const action = useRef<PendingAction<T> | null>(null);
  action.current ??= new PendingAction<T>((value) => newest.current(value), setPending);
  useEffect(() => () => action.current?.flush(), []);
  return { pending, start: (value) => action.current!.start(value), undo: () => action.current!.undo() };
}
