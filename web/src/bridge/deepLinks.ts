import { useEffect, useRef } from 'react';
import { cutText } from './text';
import { onAppLink, takePendingLink } from './windows';

export const NEW_THREAD_TITLE_LIMIT = 120;

export interface NewThreadLink {
  agent: string;
  title: string | null;
  text: string;
}

const NEW_THREAD = /^vell:\/\/new\/?(\?[^#]*)?(#.*)?$/i;

/** "vell://new?agent=…&title=…&text=…", read leniently; anything else gives none. */
export function parseNewThreadLink(link: string): NewThreadLink | null {
  const match = NEW_THREAD.exec(link.trim());
  if (!match) return null;
  const query = new URLSearchParams(match[1] ?? '');
  const agent = (query.get('agent') ?? '').trim().replace(/^@+/, '').toLowerCase();
  if (!agent) return null;
  const title = cutText((query.get('title') ?? '').replace(/\s+/g, ' ').trim(), NEW_THREAD_TITLE_LIMIT).trim();
  const text = (query.get('text') ?? '').replace(/\r\n?/g, '\n').trim();
  return { agent, title: title || null, text };
}

export interface HandledAgent {
  handle: string;
  active: boolean;
}

export function agentByHandle<A extends HandledAgent>(agents: readonly A[], handle: string): A | undefined {
  return agents.find((agent) => agent.active && agent.handle.toLowerCase() === handle);
}

// The native side removes a link when the page takes it, so a taken link must never be lost: it
// goes to the newest watcher, or waits for the next one when none is watching at that moment.
let currentHandler: ((link: string) => void) | null = null;
const undelivered: string[] = [];

function deliver(link: string | null): void {
  if (link === null) return;
  if (currentHandler) currentHandler(link);
  else undelivered.push(link);
}

function takeAndDeliver(): void {
  void takePendingLink().then(deliver);
}

/** Takes the pending link now and on every "app-link", while a space is shown. */
export function watchDeepLinks(space: string | null, handler: (link: string) => void): () => void {
  if (!space) return () => {};
  currentHandler = handler;
  for (const link of undelivered.splice(0)) handler(link);
  takeAndDeliver();
  const stopListening = onAppLink(takeAndDeliver);
  return () => {
    stopListening();
    if (currentHandler === handler) currentHandler = null;
  };
}

/** Forgets the links waiting for a watcher (for tests). */
export function forgetUndeliveredLinks(): void {
  undelivered.length = 0;
  currentHandler = null;
}

/** Watches while the space is shown; every link goes to the handler of the newest render. */
export function useDeepLinks(space: string | null, handler: (link: string) => void): void {
  const newest = useRef(handler);
  newest.current = handler;
  useEffect(() => watchDeepLinks(space, (link) => newest.current(link)), [space]);
}
