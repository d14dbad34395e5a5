// Who will answer what is being written in a group: asked of the back end 250 ms after the text
// or the replied message stops changing.
import { useEffect, useState } from 'react';
import type { BackendClient } from '../backend/client';
import type { AnswerRule } from './marks';

export const PREVIEW_WAIT_MS = 250;

export interface AnswerPreviewData {
  agentIds: string[];
  rule: AnswerRule;
}

export function useAnswerPreview(client: BackendClient, threadId: string, text: string, replyTo: string | null, enabled: boolean): AnswerPreviewData | null {
  const [preview, setPreview] = useState<{ thread: string; data: AnswerPreviewData } | null>(null);
  const blank = !text.trim();

  useEffect(() => {
    if (!enabled || blank) return;
    let live = true;
    const wait = setTimeout(() => {
      void client.rpc('preview_answering_agents', { p_conversation_id: threadId, p_text: text, p_reply_to: replyTo }).then(({ data, error }) => {
        if (!live) return;
        const rows = (data ?? []) as { agent_id: string; rule: string }[];
        setPreview(error || rows.length === 0 ? null : { thread: threadId, data: { agentIds: rows.map((r) => r.agent_id), rule: rows[0].rule } });
      }, () => live && setPreview(null));
    }, PREVIEW_WAIT_MS);
    return () => {
      live = false;
      clearTimeout(wait);
    };
  }, [client, threadId, text, replyTo, enabled, blank]);

  return enabled && !blank && preview?.thread === threadId ? preview.data : null;
}
