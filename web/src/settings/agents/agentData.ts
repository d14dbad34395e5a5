// What the agents tab reads for the chosen agent beside the settings data: its tools, its recent
// turns and when each grant was last used.
import { useCallback, useEffect, useState } from 'react';
import type { BackendClient } from '../../backend/client';
import type { RunnerJob } from '../../backend/records';
import { activityEntries, type AccessLogRow, type ActivityEntry, type ActivityMessage } from './activity';

export interface ToolRow {
  name: string;
  origin: 'engine' | 'grant' | 'connector' | string;
  grant_id: string | null;
  blocked: boolean;
}

function passOn<T>({ data, error }: { data: T | null; error: unknown }): T | null {
  if (error) throw error;
  return data;
}

export interface AgentTools {
  tools: ToolRow[];
  supported: boolean;
  setBlocked(name: string, blocked: boolean): Promise<void>;
}

/** Read again whenever the agent or its grants change; a failed read shows the rights card instead. */
export function useAgentTools(client: BackendClient, agentId: string | null, grantsKey: string): AgentTools {
  const [tools, setTools] = useState<ToolRow[]>([]);
  const [supported, setSupported] = useState(true);

  const read = useCallback(async () => {
    if (!agentId) return setTools([]);
    const { data, error } = await client.rpc('agent_tools', { p_agent_id: agentId });
    if (error) {
      setSupported(false);
      return;
    }
    setSupported(true);
    setTools((data as ToolRow[] | null) ?? []);
  }, [client, agentId]);

  useEffect(() => {
    void read();
  }, [read, grantsKey]);

  const setBlocked = async (name: string, blocked: boolean) => {
    if (!agentId) return;
    const before = tools;
    setTools((rows) => rows.map((row) => (row.name === name ? { ...row, blocked } : row)));
    const { error } = await client.rpc('set_agent_tool_blocked', { p_agent_id: agentId, p_name: name, p_blocked: blocked });
    if (error) {
      setTools(before);
      throw error;
    }
    await read();
  };

  return { tools, supported, setBlocked };
}

export interface AgentActivity {
  entries: ActivityEntry[] | null;
  threads: Map<string, { id: string; kind: string; title: string | null }>;
  lastUse: Map<string, string>;
  failure: unknown;
}

export function useAgentActivity(client: BackendClient, agentId: string | null, limit = 30): AgentActivity {
  const [state, setState] = useState<AgentActivity>({ entries: null, threads: new Map(), lastUse: new Map(), failure: null });

  useEffect(() => {
    let live = true;
    setState({ entries: agentId ? null : [], threads: new Map(), lastUse: new Map(), failure: null });
    if (!agentId) return;
    void (async () => {
      try {
        const jobs =
          passOn(
            await client
              .from('runner_jobs')
              .select('id, message_id, conversation_id, status, kind, reply_message_id, error, created_at, started_at, finished_at')
              .eq('agent_id', agentId)
              .order('created_at', { ascending: false })
              .limit(limit),
          ) ?? [];
        const typed = jobs as RunnerJob[];
        const messageIds = [...new Set(typed.flatMap((job) => [job.message_id, job.reply_message_id].filter((id): id is string => Boolean(id))))];
        const threadIds = [...new Set(typed.map((job) => job.conversation_id))];
        const jobIds = typed.map((job) => job.id);
        const [messages, threads, log, uses] = await Promise.all([
          messageIds.length ? client.from('messages').select('id, kind, body, transcript, card').in('id', messageIds) : { data: [], error: null },
          threadIds.length ? client.from('conversations').select('id, kind, title').in('id', threadIds) : { data: [], error: null },
          jobIds.length ? client.from('agent_access_log').select('job_id, target, agent_grants(kind, mode)').in('job_id', jobIds) : { data: [], error: null },
          client.from('agent_access_log').select('grant_id, created_at').eq('agent_id', agentId).order('created_at', { ascending: false }).limit(500),
        ]);
        const lastUse = new Map<string, string>();
        for (const row of (uses.data ?? []) as { grant_id: string | null; created_at: string }[]) {
          if (row.grant_id && !lastUse.has(row.grant_id)) lastUse.set(row.grant_id, row.created_at);
        }
        if (!live) return;
        setState({
          entries: activityEntries(typed, (passOn(messages) ?? []) as ActivityMessage[], (passOn(log) ?? []) as unknown as AccessLogRow[]),
          threads: new Map(((passOn(threads) ?? []) as { id: string; kind: string; title: string | null }[]).map((thread) => [thread.id, thread])),
          lastUse,
          failure: null,
        });
      } catch (failure) {
        if (live) setState((was) => ({ ...was, entries: was.entries ?? [], failure }));
      }
    })();
    return () => {
      live = false;
    };
  }, [client, agentId, limit]);

  return state;
}
