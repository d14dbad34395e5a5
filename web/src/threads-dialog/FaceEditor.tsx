// Chooses a group's face: a tone, then letters or one of the icons, or no face at all.
import { useId, useState, type KeyboardEvent } from 'react';
import { GroupAvatar, GroupFaceIconShapes } from '../faces/GroupAvatar';
import { GroupFaceIcons, readGroupFace, type GroupFace } from '../faces/groupFace';
import { FaceTones, type FaceTone } from '../faces/tones';
import { cn } from '../kit/cn';
import { inputClass } from '../kit/form';
import type { Texts } from '../texts';

const TONES = Object.keys(FaceTones) as FaceTone[];
const ICON_COLUMNS = 8;
// How far each arrow moves in the grid of icons.
const ICON_STEPS: Record<string, number> = { ArrowRight: 1, ArrowLeft: -1, ArrowDown: ICON_COLUMNS, ArrowUp: -ICON_COLUMNS };
const chip = 'outline-none focus-visible:ring-2 focus-visible:ring-brand focus-visible:ring-offset-2 focus-visible:ring-offset-paper';

interface FaceEditorProps {
  face: unknown;
  title: string;
  onChange(face: GroupFace | null): void;
  texts: Texts;
}

export function FaceEditor({ face, title, onChange, texts }: FaceEditorProps) {
  const current = readGroupFace(face);
  const [tone, setTone] = useState<FaceTone>(current?.tone ?? 'primary');
  const [letters, setLetters] = useState(current?.kind === 'initials' ? (current.letters ?? '') : '');
  const lettersId = useId();
  const initials = (text: string): GroupFace => {
    const trimmed = text.trim();
    return { kind: 'initials', tone, ...(trimmed ? { letters: trimmed } : {}) };
  };

  const chooseTone = (next: FaceTone) => {
    setTone(next);
    if (current) onChange({ ...current, tone: next });
  };
  // One Tab stop for the colours; the arrows move the choice along, as in any radio group.
  const moveTone = (event: KeyboardEvent<HTMLDivElement>) => {
    const step = { ArrowDown: 1, ArrowRight: 1, ArrowUp: -1, ArrowLeft: -1 }[event.key];
    if (!step) return;
    event.preventDefault();
    const next = TONES[(TONES.indexOf(tone) + step + TONES.length) % TONES.length];
    chooseTone(next);
    event.currentTarget.querySelector<HTMLElement>(`[data-tone="${next}"]`)?.focus();
  };
  // The icons are one Tab stop too (the chosen one, else the first); the arrows move in the grid.
  const moveIcon = (event: KeyboardEvent<HTMLDivElement>) => {
    const step = ICON_STEPS[event.key];
    const buttons = [...event.currentTarget.querySelectorAll<HTMLButtonElement>('button')];
    const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
    if (!step || at < 0) return;
    event.preventDefault();
    const next = buttons[at + step];
    if (next) {
      buttons.forEach((button) => (button.tabIndex = button === next ? 0 : -1));
      next.focus();
    }
  };
  const chosenIcon = current?.kind === 'icon' ? GroupFaceIcons.indexOf(current.icon) : -1;
  const typeLetters = (text: string) => {
    const next = Array.from(text.toUpperCase()).slice(0, 2).join('');
    setLetters(next);
    if (current?.kind === 'initials') onChange({ ...initials(next), tone: current.tone });
  };

  return (
    <div className="space-y-3">
      <div className="flex items-center gap-3">
        <span className="w-20 shrink-0 text-xs font-medium text-ink-soft">{texts.faceTone}</span>
        <div role="radiogroup" aria-label={texts.faceTone} onKeyDown={moveTone} className="flex flex-wrap gap-2">
          {TONES.map((t, i) => (
            <button
              key={t}
              type="button"
              role="radio"
              data-tone={t}
              aria-checked={t === tone}
              tabIndex={t === tone ? 0 : -1}
              aria-label={`${texts.faceTone} ${i + 1}`}
              onClick={() => chooseTone(t)}
              className={cn('size-6 rounded-full', chip, t === tone && 'ring-2 ring-ink ring-offset-2 ring-offset-paper')}
              style={{ background: FaceTones[t] }}
            />
          ))}
        </div>
      </div>
      <div className="flex items-center gap-3">
        <span className="w-20 shrink-0 text-xs font-medium text-ink-soft">{texts.faceInitials}</span>
        <button
          type="button"
          aria-pressed={current?.kind === 'initials'}
          aria-label={texts.faceInitials}
          onClick={() => onChange(initials(letters))}
          className={cn('rounded-full', chip, current?.kind === 'initials' && 'ring-2 ring-brand ring-offset-2 ring-offset-paper')}
        >
          <GroupAvatar face={initials(letters)} title={title} size={32} />
        </button>
        <label htmlFor={lettersId} className="sr-only">{texts.faceLetters}</label>
        <input
          id={lettersId}
          value={letters}
          placeholder={texts.faceLetters}
          onChange={(e) => typeLetters(e.target.value)}
          className={cn(inputClass, 'w-24 uppercase placeholder:normal-case')}
        />
      </div>
      <div className="flex items-start gap-3">
        <span className="w-20 shrink-0 pt-1.5 text-xs font-medium text-ink-soft">{texts.faceIcons}</span>
        <div role="group" aria-label={texts.faceIcons} onKeyDown={moveIcon} className="grid grid-cols-8 gap-1.5">
          {GroupFaceIcons.map((icon, i) => {
            const Shape = GroupFaceIconShapes[icon];
            const chosen = current?.kind === 'icon' && current.icon === icon;
            return (
              <button
                key={icon}
                type="button"
                aria-pressed={chosen}
                tabIndex={i === Math.max(chosenIcon, 0) ? 0 : -1}
                aria-label={`${texts.faceIcons} ${i + 1}`}
                title={icon}
                onClick={() => onChange({ kind: 'icon', icon, tone })}
                className={cn('inline-flex size-8 items-center justify-center rounded-full text-white', chip, chosen && 'ring-2 ring-ink ring-offset-2 ring-offset-paper')}
                style={{ background: FaceTones[tone] }}
              >
                <Shape aria-hidden className="size-4" />
              </button>
            );
          })}
        </div>
      </div>
      <div className="flex items-center gap-3">
        <span className="w-20 shrink-0" />
        <button
          type="button"
          disabled={!current}
          onClick={() => onChange(null)}
          className={cn('rounded-md px-2 py-1 text-sm font-medium text-brand hover:bg-track disabled:cursor-not-allowed disabled:opacity-50', chip)}
        >
          {texts.faceDefault}
        </button>
      </div>
    </div>
  );
}
