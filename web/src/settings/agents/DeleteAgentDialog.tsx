import { useEffect, useState } from 'react';
import type { BackendClient } from '../../backend/client';
import { ConfirmDialog } from '../../kit';
import type { Texts } from '../../texts';
import { deleteQuestion, type Footprint } from './agentRules';

interface DeleteAgentDialogProps {
  client: BackendClient;
  texts: Texts;
  agent: { id: string; first_name: string; active: boolean };
  onDelete(): Promise<void>;
  onArchive(): Promise<void>;
  onClose(): void;
}

/** Asks before deleting for good, saying what goes and what stays; a failed count stays "…". */
export function DeleteAgentDialog({ client, texts, agent, onDelete, onArchive, onClose }: DeleteAgentDialogProps) {
  const [footprint, setFootprint] = useState<Footprint | null>(null);
  useEffect(() => {
    let live = true;
    void client.rpc('agent_footprint', { p_agent_id: agent.id }).then(({ data, error }) => {
      if (!live || error || !data) return;
      setFootprint((Array.isArray(data) ? data[0] : data) as Footprint);
    });
    return () => {
      live = false;
    };
  }, [client, agent.id]);

  return (
    <ConfirmDialog
      text={deleteQuestion(agent.first_name, footprint, texts)}
      confirmLabel={texts.delete}
      cancelLabel={texts.cancel}
      onConfirm={onDelete}
      onClose={onClose}
      alternative={agent.active ? { label: texts.archiveInstead, action: onArchive } : undefined}
    />
  );
}
