// What an agent service proposes to write next, as chips that fill the field.
import { X } from 'lucide-react';
import { fill, type Texts } from '../texts';
import type { Suggestion } from './suggestions';

export function SuggestionChips({ suggestions, onUse, onDismiss, texts }: {
  suggestions: Suggestion[];
  onUse(suggestion: Suggestion): void;
  onDismiss(suggestion: Suggestion): void;
  texts: Texts;
}) {
  if (!suggestions.length) return null;
  return (
    <ul aria-label={texts.suggestions} className="flex gap-2 overflow-x-auto px-4 pb-2 pt-1 [scrollbar-width:thin]">
      {suggestions.map((s) => (
        <li key={s.id} className="flex max-w-[20rem] shrink-0 items-center rounded-full border border-brand-soft/40 bg-brand-glow text-sm text-brand-deep">
          <button type="button" title={s.text} aria-label={fill(texts.suggestionUse, { text: s.text })} onClick={() => onUse(s)}
            className="min-w-0 truncate rounded-full py-1 pl-3 pr-1 outline-none focus-visible:ring-2 focus-visible:ring-brand">
            {s.text}
          </button>
          <button type="button" title={fill(texts.suggestionDismiss, { text: s.text })} aria-label={fill(texts.suggestionDismiss, { text: s.text })} onClick={() => onDismiss(s)}
            className="mr-1 inline-flex size-6 shrink-0 items-center justify-center rounded-full text-brand-muted outline-none hover:bg-brand-fill focus-visible:ring-2 focus-visible:ring-brand">
            <X aria-hidden className="size-3.5" />
          </button>
        </li>
      ))}
    </ul>
  );
}
