import { describe, expect, it } from 'vitest';
import { agent, message } from '../test/records';
import { feedJobsChannel, jobsAfter, sortedIds, typingInFeed, type FeedJob, type JobChange } from './feedJobs';

const T1 = '11111111-1111-4111-8111-111111111111';
const T2 = '22222222-2222-4222-8222-222222222222';
const job = (fields: Partial<FeedJob> = {}): FeedJob => ({ id: 'j1', message_id: 'm1', conversation_id: T1, agent_id: 'a1', status: 'running', ...fields });

describe('the feed-jobs channel', () => {
  it.each([
    [[T2, T1], `feed-jobs:${T1}:2`],
    [[T1], `feed-jobs:${T1}:1`],
    [[T1, T1], `feed-jobs:${T1}:1`],
    [['b', 'a'], 'feed-jobs:a,b:2'],
  ])('threads %j give %s', (ids, name) => {
    expect(feedJobsChannel(sortedIds(ids))).toBe(name);
  });
});

describe('a change of runner_jobs', () => {
  const shown = [job({ id: 'j1' }), job({ id: 'j2', agent_id: 'a2' })];
  const change = (eventType: JobChange['eventType'], row: Partial<FeedJob>, old: Partial<FeedJob> = {}): JobChange => ({ eventType, new: row, old });
  it.each<[string, JobChange, string[]]>([
    ['a new running job of a feed thread joins', change('INSERT', job({ id: 'j3' })), ['j1', 'j2', 'j3']],
    ['a job of another thread stays out', change('INSERT', job({ id: 'j3', conversation_id: 'elsewhere' })), ['j1', 'j2']],
    ['a pending job stays out', change('INSERT', job({ id: 'j3', status: 'pending' })), ['j1', 'j2']],
    ['a job that is done leaves', change('UPDATE', job({ id: 'j1', status: 'done' })), ['j2']],
    ['a job that starts running comes in once', change('UPDATE', job({ id: 'j2', status: 'running' })), ['j1', 'j2']],
    ['a deleted job leaves (only its id is told)', change('DELETE', {}, { id: 'j2' }), ['j1']],
    ['a job moved to a thread outside the feed leaves', change('UPDATE', job({ id: 'j1', conversation_id: 'elsewhere' })), ['j2']],
    ['a change without any id changes nothing', change('DELETE', {}, {}), ['j1', 'j2']],
  ])('%s', (_, event, ids) => {
    expect(jobsAfter(shown, event, [T1, T2]).map((j) => j.id)).toEqual(ids);
  });
});

describe('agents shown at work in a feed', () => {
  const ada = agent({ id: 'a1', first_name: 'Ada' });
  const bo = agent({ id: 'a2', first_name: 'Bo' });
  const feed = [message({ id: 'm1' }), message({ id: 'm2' })];
  it.each<[string, FeedJob[], ReturnType<typeof message>[], string[]]>([
    ['each agent once', [job({ id: 'j1' }), job({ id: 'j2', message_id: 'm2' }), job({ id: 'j3', agent_id: 'a2' })], feed, ['Ada', 'Bo']],
    ['a job on a message outside the feed is not shown', [job({ message_id: 'other' })], feed, []],
    ['the author of the newest message is not shown', [job(), job({ id: 'j2', agent_id: 'a2' })], [...feed, message({ id: 'm3', sender_kind: 'agent', sender_id: 'a1' })], ['Bo']],
    ['a person who wrote last hides no agent', [job()], [...feed, message({ id: 'm3', sender_id: 'a1' })], ['Ada']],
    ['an agent not of the space is not shown', [job({ agent_id: 'gone' })], feed, []],
  ])('%s', (_, jobs, messages, names) => {
    expect(typingInFeed(jobs, messages, [ada, bo]).map((a) => a.first_name)).toEqual(names);
  });
});
