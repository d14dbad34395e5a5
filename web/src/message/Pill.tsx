import { Tag } from 'lucide-react';
import type { MouseEvent } from 'react';
import { cn } from '../kit/cn';
import type { PillEntry } from '../pills/pills';

export interface PillActions {
  /** Opens the agent a mention names. */
  onMention?: (pill: PillEntry) => void;
  /** What a tag pill offers (the tag feed's filter); none makes it a plain pill. */
  tagAction?: (pill: PillEntry) => { label: string; run: (withModifier: boolean) => void } | null;
}

interface PillProps extends PillActions {
  pill: PillEntry;
  text: string;
  light?: boolean;
}

/** A mention or a tag written in a message. */
export function Pill({ pill, text, light, onMention, tagAction }: PillProps) {
  const marks = { 'data-pill-kind': pill.kind, 'data-pill-id': pill.id };
  if (pill.kind === 'tag') {
    const action = tagAction?.(pill) ?? null;
    const look = cn('inline-flex items-center gap-0.5 rounded-full px-1.5 text-[0.92em]', light ? 'bg-white/20' : 'bg-brand-fill text-brand-deep');
    const inner = (
      <>
        {text.startsWith('#') ? null : <Tag aria-hidden className="size-3" />}
        {text}
      </>
    );
    if (!action) return <span {...marks} title={pill.label} className={look}>{inner}</span>;
    return (
      <button type="button" {...marks} title={action.label} className={cn(look, 'hover:underline')}
        onClick={(event: MouseEvent) => action.run(event.metaKey || event.ctrlKey || event.altKey)}>
        {inner}
      </button>
    );
  }
  if (pill.kind === 'agent') {
    const look = cn('rounded px-0.5 font-semibold', light ? 'bg-white/15' : 'bg-brand-fill text-brand-deep');
    if (!onMention) return <span {...marks} className={look}>{text}</span>;
    return <button type="button" {...marks} className={cn(look, 'hover:underline')} onClick={() => onMention(pill)}>{text}</button>;
  }
  return <span {...marks} className={cn('rounded px-0.5', light ? 'bg-white/10' : 'bg-track')}>{text}</span>;
}
