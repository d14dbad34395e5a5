// What the owner's access cards read and change: reply modes, one column of the space's
// members (powers, clearance) and the space's rules. Changes show at once and are undone on failure.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { BackendClient } from '../../backend/client';
import type { ReplyMode } from '../../wording';
import type { ReplyModeRow, SpaceRule } from './accessRules';

function passOn<T>({ data, error }: { data: T | null; error: unknown }): T | null {
  if (error) throw error;
  return data;
}

export interface ReplyModes {
  rows: ReplyModeRow[];
  supported: boolean;
  loaded: boolean;
  setMode(accountId: string, agentId: string, mode: ReplyMode): Promise<void>;
}

export function useReplyModes(client: BackendClient, spaceId: string | null, enabled: boolean): ReplyModes {
  const [rows, setRows] = useState<ReplyModeRow[]>([]);
  const [supported, setSupported] = useState(true);
  const [loaded, setLoaded] = useState(false);
  const rowsNow = useRef(rows);
  rowsNow.current = rows;

  useEffect(() => {
    let live = true;
    setLoaded(false);
    if (!enabled || !spaceId) return;
    void client.rpc('space_reply_modes', { p_family_id: spaceId }).then(({ data, error }) => {
      if (!live) return;
      setSupported(!error);
      setRows(error ? [] : ((data as ReplyModeRow[] | null) ?? []));
      setLoaded(true);
    });
    return () => {
      live = false;
    };
  }, [client, spaceId, enabled]);

  const setMode = async (accountId: string, agentId: string, mode: ReplyMode) => {
    const before = rowsNow.current;
    setRows(before.map((row) => (row.account_id === accountId && row.agent_id === agentId ? { ...row, mode } : row)));
    const { error } = await client.rpc('set_agent_reply_mode', { p_agent_id: agentId, p_account_id: accountId, p_mode: mode });
    if (error) {
      setRows(before);
      throw error;
    }
  };

  return { rows, supported, loaded, setMode };
}

export interface MemberSetting<V extends string> {
  values: Record<string, V>;
  supported: boolean;
  set(accountId: string, value: V): Promise<void>;
}

/** One column of `family_members` for every member of the space, normalised. */
export function useMemberSetting<V extends string>(client: BackendClient, spaceId: string | null, column: 'agent_powers' | 'clearance', normalize: (value: unknown) => V, enabled: boolean): MemberSetting<V> {
  const [values, setValues] = useState<Record<string, V>>({});
  const [supported, setSupported] = useState(false);
  const valuesNow = useRef(values);
  valuesNow.current = values;

  useEffect(() => {
    let live = true;
    if (!enabled || !spaceId) return;
    void client
      .from('family_members')
      .select(`account_id, ${column}`)
      .eq('family_id', spaceId)
      .then(({ data, error }) => {
        if (!live) return;
        setSupported(!error);
        const read: Record<string, V> = {};
        for (const row of ((error ? [] : data) ?? []) as unknown as Record<string, unknown>[]) read[String(row.account_id)] = normalize(row[column]);
        setValues(read);
      });
    return () => {
      live = false;
    };
  }, [client, spaceId, column, normalize, enabled]);

  const set = async (accountId: string, value: V) => {
    if (!spaceId) return;
    const before = valuesNow.current;
    setValues({ ...before, [accountId]: value });
    const { data, error } = await client.from('family_members').update({ [column]: value }).eq('family_id', spaceId).eq('account_id', accountId).select('account_id');
    if (error || !data?.length) {
      setValues(before);
      throw error ?? new Error('this person is not a member of the space');
    }
  };

  return { values, supported, set };
}

export interface SpaceRules {
  rules: SpaceRule[];
  supported: boolean;
  loaded: boolean;
  add(content: string, agentId: string | null, reach: { accountId: string | null; threadId: string | null }, important: boolean): Promise<void>;
  end(ruleId: string): Promise<void>;
}

export function useSpaceRules(client: BackendClient, spaceId: string | null): SpaceRules {
  const [rules, setRules] = useState<SpaceRule[]>([]);
  const [supported, setSupported] = useState(true);
  const [loaded, setLoaded] = useState(false);
  const rulesNow = useRef(rules);
  rulesNow.current = rules;

  const read = useCallback(async () => {
    if (!spaceId) return;
    const { data, error } = await client.from('space_rules').select('*').eq('family_id', spaceId).eq('active', true);
    setSupported(!error);
    if (!error) setRules((data as SpaceRule[] | null) ?? []);
    setLoaded(true);
  }, [client, spaceId]);

  useEffect(() => {
    void read();
  }, [read]);

  const add: SpaceRules['add'] = async (content, agentId, reach, important) => {
    passOn(
      await client.rpc('add_space_rule', {
        p_family_id: spaceId,
        p_content: content.trim(),
        p_agent_id: agentId,
        p_account_id: reach.accountId,
        p_conversation_id: reach.threadId,
        p_importance: important ? 9 : 7,
      }),
    );
    await read();
  };

  const end = async (ruleId: string) => {
    const before = rulesNow.current;
    setRules(before.filter((rule) => rule.id !== ruleId));
    const { error } = await client.rpc('end_space_rule', { p_rule_id: ruleId });
    if (error) {
      setRules(before);
      throw error;
    }
  };

  return { rules, supported, loaded, add, end };
}
