// The options of an "@" or "#" being typed, above the field. The field keeps the focus: it
// drives the list (arrows, Enter, Tab, Escape) and names the active option to assistive tools.
import { Tag } from 'lucide-react';
import { AgentAvatar, PersonAvatar } from '../faces';
import { cn } from '../kit/cn';
import type { Candidate } from './candidates';
import { tokenOf } from './tokens';

function optionName(kind: 'mention' | 'tag', option: Candidate): string {
  const role = option.kind === 'agent' && option.role ? ` · ${option.role}` : '';
  const token = option.kind === 'tag' ? '' : ` ${tokenOf(kind, option.word)}`;
  return `${option.label}${role}${token}`;
}

export const optionId = (listId: string, index: number) => `${listId}-${index}`;

export function MentionPicker({ id, label, kind, options, active, onActive, onPick }: {
  id: string;
  label: string;
  kind: 'mention' | 'tag';
  options: Candidate[];
  active: number;
  onActive(index: number): void;
  onPick(option: Candidate): void;
}) {
  return (
    <ul id={id} role="listbox" aria-label={label}
      className="absolute bottom-full left-0 right-0 z-20 mb-2 max-h-72 overflow-y-auto rounded-xl border border-line bg-paper p-1 shadow-lg">
      {options.map((option, index) => (
        <li key={`${option.kind}:${option.id}`} id={optionId(id, index)} role="option" aria-selected={index === active} aria-label={optionName(kind, option)}
          onMouseEnter={() => onActive(index)}
          // The press must not take the focus from the field.
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => onPick(option)}
          className={cn('flex cursor-pointer items-center gap-2.5 rounded-lg px-2.5 py-1.5 text-sm text-ink', index === active && 'bg-brand-fill')}>
          {option.kind === 'agent' && option.agent ? <AgentAvatar agent={option.agent} size={24} />
            : option.kind === 'person' ? <PersonAvatar person={option.person ?? { account_id: option.id, first_name: option.label, picture_url: option.picture ?? null }} name={option.label} size={24} />
            : <span className="inline-flex size-6 items-center justify-center rounded-full bg-track text-ink-soft"><Tag aria-hidden className="size-3.5" /></span>}
          <span className="min-w-0 flex-1 truncate">
            <span className="font-semibold">{option.label}</span>
            {option.kind === 'agent' && option.role ? <span className="text-ink-soft"> · {option.role}</span> : null}
          </span>
          {option.kind !== 'tag' ? <span className="shrink-0 font-mono text-xs text-ink-faint">{tokenOf(kind, option.word)}</span> : null}
        </li>
      ))}
    </ul>
  );
}
