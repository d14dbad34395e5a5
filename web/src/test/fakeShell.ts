import { vi } from 'vitest';
import type { ShellEvent } from '../shell';

type Answer = unknown | ((args: unknown) => unknown);

/** A stand-in for the program's script interface: answers by command, events sent by hand. */
export function installFakeShell(answers: Record<string, Answer> = {}) {
  const handlers = new Map<string, Set<(event: ShellEvent) => void>>();
  const invoke = vi.fn(async (cmd: string, args?: unknown) => {
    if (!(cmd in answers)) throw `Command ${cmd} not found`;
    const answer = answers[cmd];
    return typeof answer === 'function' ? (answer as (args: unknown) => unknown)(args) : answer;
  });
  const listen = vi.fn(async (event: string, handler: (event: ShellEvent) => void) => {
    const set = handlers.get(event) ?? new Set();
    set.add(handler);
    handlers.set(event, set);
    return () => set.delete(handler);
  });
  window.__VELL_SHELL__ = { invoke, listen };
  let nextId = 1;
  return {
    invoke,
    listen,
    answers,
    emit(event: string, payload: unknown = null) {
      for (const handler of [...(handlers.get(event) ?? [])]) handler({ event, id: nextId++, payload });
    },
    listenerCount: (event: string) => handlers.get(event)?.size ?? 0,
    commands: () => invoke.mock.calls.map(([cmd]) => cmd),
  };
}

export function removeFakeShell(): void {
  delete window.__VELL_SHELL__;
}

export function setUserAgent(userAgent: string, touchPoints = 0): void {
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(userAgent);
  // jsdom has no touch points at all.
  Object.defineProperty(navigator, 'maxTouchPoints', { value: touchPoints, configurable: true });
}

export const flush = () => new Promise<void>((resolve) => setTimeout(resolve, 0));
