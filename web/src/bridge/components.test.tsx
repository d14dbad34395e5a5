import { describe, expect, it, vi } from 'vitest';
import { render } from '@testing-library/react';
import { AgentNotifier, type NotifierWorld } from './notifications';
import type { BackendClient } from '../backend/client';

function fakeRealtime() {
  const subscribed: { name: string; bindings: unknown[] }[] = [];
  const removed: string[] = [];
  const client = {
    channel(name: string) {
      const entry = { name, bindings: [] as unknown[] };
      const channel = {
        on(_type: string, filter: unknown) {
          entry.bindings.push(filter);
          return channel;
        },
        subscribe() {
          subscribed.push(entry);
          return channel;
        },
        name,
      };
      return channel;
    },
    removeChannel: vi.fn(async (channel: { name: string }) => {
      removed.push(channel.name);
      return 'ok';
    }),
  } as unknown as BackendClient;
  return { client, subscribed, removed };
}

const world: NotifierWorld = { userId: 'me', someone: 'Someone', agentFirstName: () => null, thread: () => null, personOfThread: () => null };

describe('AgentNotifier', () => {
  it('listens on "agent-notifications" only while active, and leaves the channel after', () => {
    const { client, subscribed, removed } = fakeRealtime();
    const { rerender, unmount } = render(<AgentNotifier client={client} world={world} active={false} />);
    expect(subscribed).toEqual([]);
    rerender(<AgentNotifier client={client} world={world} active />);
    expect(subscribed).toEqual([
      {
        name: 'agent-notifications',
        bindings: [
          { event: 'UPDATE', schema: 'public', table: 'runner_jobs' },
          { event: 'INSERT', schema: 'public', table: 'messages' },
        ],
      },
    ]);
    rerender(<AgentNotifier client={client} world={world} active={false} />);
    expect(removed).toEqual(['agent-notifications']);
    unmount();
    expect(removed).toEqual(['agent-notifications']);
  });
});
