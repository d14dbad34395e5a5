import type { Agent } from '../backend/records';
import { AIBadge } from './AIBadge';
import { Avatar } from './Avatar';
import { initialsOf } from './initials';
import { FaceTones, toneOfSeed } from './tones';

export interface AgentAvatarProps {
  agent: Pick<Agent, 'first_name' | 'handle' | 'role' | 'picture_url'>;
  size?: number;
  typing?: boolean;
  /** Shows the AI mark in the corner, with its texts. */
  ai?: { label: string; title: string };
  className?: string;
}

export function AgentAvatar({ agent, size = 40, typing = false, ai, className }: AgentAvatarProps) {
  const title = agent.role ? `${agent.first_name} — ${agent.role}` : agent.first_name;
  return (
    <Avatar
      size={size}
      picture={agent.picture_url}
      letters={Array.from(initialsOf(agent.first_name))[0]}
      letterShare={0.42}
      colour={FaceTones[toneOfSeed(agent.handle ?? '')]}
      title={title}
      className={className}
    >
      {ai ? <AIBadge corner label={ai.label} title={ai.title} /> : null}
      {typing ? <span aria-hidden className="absolute -right-0.5 -top-0.5 size-2.5 animate-pulse rounded-full bg-ok ring-2 ring-paper" /> : null}
    </Avatar>
  );
}
