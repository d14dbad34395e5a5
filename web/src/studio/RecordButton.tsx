// The composer's Studio button: a menu of the two sources, or, while recording, the stop.
import { useRef, useState } from 'react';
import { Clapperboard, Square } from 'lucide-react';
import { cn } from '../kit/cn';
import { ContextMenu } from '../menu/ContextMenu';
import { MENU_ITEM_HEIGHT, MENU_PADDING, type Point } from '../menu/placement';
import type { Texts } from '../texts';
import type { Source } from './formats';

/** About the floating menu's width: it opens leftwards from the button's right edge. */
const MENU_WIDTH = 272;

export function RecordButton({ recording, start, stop, disabled, texts }: { recording: boolean; start(source: Source): void; stop(): void; disabled: boolean; texts: Texts }) {
  const button = useRef<HTMLButtonElement>(null);
  const [menuAt, setMenuAt] = useState<Point | null>(null);
  const label = recording ? texts.stopSessionRecording : texts.recordSession;
  const open = () => {
    const box = button.current?.getBoundingClientRect();
    if (!box) return;
    // Just above the button, so the composer stays in sight.
    setMenuAt({ x: Math.max(8, box.right - MENU_WIDTH), y: Math.max(8, box.top - 2 * MENU_ITEM_HEIGHT - MENU_PADDING - 4) });
  };
  return (
    <>
      <button ref={button} type="button" title={label} aria-label={label} aria-haspopup={recording ? undefined : 'menu'} aria-expanded={recording ? undefined : !!menuAt}
        disabled={!recording && disabled} onClick={recording ? stop : open} data-testid="studio-button"
        className={cn('inline-flex size-10 shrink-0 items-center justify-center rounded-full text-ink-soft outline-none hover:bg-track hover:text-ink focus-visible:ring-2 focus-visible:ring-brand disabled:opacity-40',
          recording && 'animate-pulse bg-danger text-white hover:bg-danger hover:text-white')}>
        {recording ? <Square aria-hidden className="size-3.5 fill-current" /> : <Clapperboard aria-hidden className="size-4" />}
      </button>
      {menuAt ? (
        <ContextMenu point={menuAt} title={texts.studio} close={() => setMenuAt(null)}
          items={[
            { label: texts.studioScreen, action: () => start('screen') },
            { label: texts.studioCamera, action: () => start('camera') },
          ]} />
      ) : null}
    </>
  );
}
