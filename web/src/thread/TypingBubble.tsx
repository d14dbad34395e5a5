import type { Agent } from '../backend/records';
import { AgentAvatar } from '../faces';

/** Three bouncing dots beside an agent that is writing. */
export function TypingBubble({ agent, label }: { agent: Agent; label: string }) {
  return (
    <div role="status" aria-label={`${agent.first_name} ${label}`} className="mt-3 flex items-end gap-2 px-4">
      <AgentAvatar agent={agent} size={28} />
      <div className="flex h-9 items-center gap-1 rounded-2xl rounded-bl-md border border-line bg-paper px-3.5">
        {[0, 150, 300].map((delay) => (
          <span key={delay} aria-hidden className="size-1.5 animate-bounce rounded-full bg-ink-faint" style={{ animationDelay: `${delay}ms` }} />
        ))}
      </div>
    </div>
  );
}
