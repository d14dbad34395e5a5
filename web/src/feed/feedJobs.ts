// Agents at work in a tag feed: the running jobs of the threads it may write to, read again when
// those threads or the space's activity change, and followed live on the "feed-jobs:" channel.
import { useEffect, useMemo, useRef, useState } from 'react';
import type { RealtimeChannel } from '@supabase/supabase-js';
import { backend, type BackendClient } from '../backend/client';
import { channelStatusWatcher } from '../connectivity';
import type { Agent, Id, Message, RunnerJob } from '../backend/records';

export type FeedJob = Pick<RunnerJob, 'id' | 'message_id' | 'conversation_id' | 'agent_id' | 'status'>;

const JOB_COLUMNS = 'id,message_id,conversation_id,agent_id,status';

export const sortedIds = (ids: readonly Id[]) => [...new Set(ids)].sort();

/** The channel's name: the first 36 characters of the sorted ids, and how many there are. */
export function feedJobsChannel(sorted: readonly Id[]): string {
  return `feed-jobs:${sorted.join(',').slice(0, 36)}:${sorted.length}`;
}

export interface JobChange {
  eventType: 'INSERT' | 'UPDATE' | 'DELETE';
  new: Partial<FeedJob>;
  old: Partial<FeedJob>;
}

/** The list after a change: the row leaves, and comes back while it runs in one of the threads. */
export function jobsAfter(jobs: readonly FeedJob[], change: JobChange, threadIds: readonly Id[]): FeedJob[] {
  const row = change.new?.id ? change.new : change.old;
  if (!row?.id) return [...jobs];
  const kept = jobs.filter((j) => j.id !== row.id);
  const running = change.eventType !== 'DELETE' && row.status === 'running' && !!row.conversation_id && threadIds.includes(row.conversation_id);
  return running ? [...kept, row as FeedJob] : kept;
}

/** The agents working on the feed's messages, each once, but not the author of its newest one. */
export function typingInFeed(jobs: readonly FeedJob[], messages: readonly Message[], agents: readonly Agent[]): Agent[] {
  const inFeed = new Set(messages.map((m) => m.id));
  const newest = messages.at(-1);
  const skip = newest?.sender_kind === 'agent' ? newest.sender_id : null;
  const ids = [...new Set(jobs.filter((j) => inFeed.has(j.message_id) && j.agent_id && j.agent_id !== skip).map((j) => j.agent_id as Id))];
  return ids.map((id) => agents.find((a) => a.id === id)).filter((a): a is Agent => !!a);
}

/**
 * Leaves any channel of the same name first: the client hands back a channel of a name it still
 * holds, and one that is leaving takes no new bindings.
 */
async function freshChannel(client: BackendClient, name: string): Promise<RealtimeChannel> {
  const stale = client.getChannels().find((c) => c.topic === `realtime:${name}`);
  if (stale) await client.removeChannel(stale);
  return client.channel(name);
}

/**
 * The running jobs of these threads, live. The list is read once the channel has joined (and
 * again when the activity moves), so that no change falls between the read and the channel;
 * changes that come while a read is out are applied again to its answer.
 */
export function useFeedJobs(threadIds: readonly Id[], activity: string | null, client: BackendClient = backend()): FeedJob[] {
  const key = sortedIds(threadIds).join(',');
  const sorted = useMemo(() => (key ? key.split(',') : []), [key]);
  const [jobs, setJobs] = useState<FeedJob[]>([]);
  const read = useRef<(() => void) | null>(null);

  useEffect(() => {
    setJobs([]);
    read.current = null;
    if (sorted.length === 0) return;
    let current = true;
    let channel: RealtimeChannel | null = null;
    let during: JobChange[] | null = null;
    const readNow = async () => {
      const arrived: JobChange[] = [];
      during = arrived;
      const { data, error } = await client.from('runner_jobs').select(JOB_COLUMNS).in('conversation_id', sorted).eq('status', 'running');
      if (during === arrived) during = null;
      if (!current) return;
      // A failed read keeps what the channel has shown.
      if (error) return console.error('feed jobs', error);
      setJobs(arrived.reduce((list, change) => jobsAfter(list, change, sorted), (data ?? []) as FeedJob[]));
    };
    const watch = channelStatusWatcher();
    void freshChannel(client, feedJobsChannel(sorted)).then((made) => {
      if (!current) return void client.removeChannel(made);
      channel = made
        .on('postgres_changes' as never, { event: '*', schema: 'public', table: 'runner_jobs' } as never, ((change: JobChange) => {
          if (!current) return;
          during?.push(change);
          setJobs((now) => jobsAfter(now, change, sorted));
        }) as never)
        .subscribe((status: string) => {
          watch(status);
          if (status === 'SUBSCRIBED' && current) {
            read.current = () => void readNow();
            void readNow();
          }
        });
    });
    return () => {
      current = false;
      read.current = null;
      if (channel) void client.removeChannel(channel);
    };
  }, [sorted, client]);

  // The space moved: read again (once the channel is there; until then its join reads).
  const seen = useRef(activity);
  useEffect(() => {
    if (seen.current === activity) return;
    seen.current = activity;
    read.current?.();
  }, [activity]);

  return jobs;
}
