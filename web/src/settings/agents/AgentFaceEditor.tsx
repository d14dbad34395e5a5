import { useState } from 'react';
import { Check } from 'lucide-react';
import { cn, inputClass } from '../../kit';
import { drawnFacePicture, FaceTones, initialsOf, initialsPicture, toneOfSeed, type FaceTone } from '../../faces';
import type { Texts } from '../../texts';
import { redrawn, toneOfPicture } from './faceRules';

interface AgentFaceEditorProps {
  texts: Texts;
  picture: string | null;
  firstName: string;
  lastName: string;
  handle: string;
  onChange(picture: string | null): void;
}

function FaceChoice({ picture, chosen, label, onPick }: { picture: string; chosen: boolean; label: string; onPick(): void }) {
  return (
    <button
      type="button"
      aria-label={label}
      aria-pressed={chosen}
      onClick={onPick}
      className={cn('size-10 shrink-0 overflow-hidden rounded-full ring-offset-2 ring-offset-paper focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-brand', chosen && 'ring-2 ring-brand')}
    >
      <img src={picture} alt="" className="size-full" />
    </button>
  );
}

export function AgentFaceEditor({ texts, picture, firstName, lastName, handle, onChange }: AgentFaceEditorProps) {
  const tone: FaceTone = toneOfPicture(picture) ?? toneOfSeed(handle || 'x');
  const [typed, setTyped] = useState<string | null>(null);
  const letters = typed ?? initialsOf(firstName || '?', lastName);
  const initials = initialsPicture(letters, tone);

  const setTone = (next: FaceTone) => onChange(redrawn(picture, letters, next, letters));
  const setLetters = (value: string) => {
    const next = Array.from(value.toUpperCase()).slice(0, 2).join('');
    setTyped(next);
    if (picture === initials) onChange(initialsPicture(next, tone));
  };

  const row = 'flex flex-wrap items-center gap-3';
  const rowLabel = 'w-24 shrink-0 text-sm text-ink-soft';
  return (
    <div className="mt-4 flex flex-col gap-3">
      <div className={row}>
        <span className={rowLabel}>{texts.faceTone}</span>
        <div role="group" aria-label={texts.faceTone} className="flex gap-2">
          {(Object.keys(FaceTones) as FaceTone[]).map((key) => (
            <button
              key={key}
              type="button"
              aria-label={key}
              aria-pressed={key === tone}
              onClick={() => setTone(key)}
              className={cn('inline-flex size-7 items-center justify-center rounded-full ring-offset-2 ring-offset-paper focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-brand', key === tone && 'ring-2 ring-ink')}
              style={{ background: FaceTones[key] }}
            >
              {key === tone ? <Check aria-hidden className="size-3.5 text-white" /> : null}
            </button>
          ))}
        </div>
      </div>
      <div className={row}>
        <span className={rowLabel}>{texts.faceInitials}</span>
        <FaceChoice picture={initials} chosen={picture === initials} label={texts.faceInitials} onPick={() => onChange(initials)} />
        <label className="flex items-center gap-2 text-sm text-ink-soft">
          {texts.faceLetters}
          <input className={cn(inputClass, 'w-16 uppercase')} maxLength={2} value={letters} onChange={(event) => setLetters(event.target.value)} />
        </label>
      </div>
      <div className={row}>
        <span className={rowLabel}>{texts.faceDrawn}</span>
        <div className="flex flex-wrap gap-2">
          {Array.from({ length: 8 }, (_, variant) => {
            const drawn = drawnFacePicture(variant, tone);
            return <FaceChoice key={variant} picture={drawn} chosen={picture === drawn} label={`${texts.faceDrawn} ${variant + 1}`} onPick={() => onChange(drawn)} />;
          })}
        </div>
      </div>
      {/* Under the choices, in their column, as in the group face editor. */}
      <div className={row}>
        <span aria-hidden className={rowLabel} />
        <button type="button" disabled={!picture} onClick={() => onChange(null)} className="-ml-2 rounded-md px-2 py-1 text-sm font-medium text-brand hover:bg-track disabled:cursor-not-allowed disabled:opacity-50">
          {texts.faceDefault}
        </button>
      </div>
    </div>
  );
}
