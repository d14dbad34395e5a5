// A long body folds to twelve lines with a fade, "Read more" unfolds it; measured again whenever
// the box changes size. Given an anchor (a feed's tag pills), the folded box shows the part
// around the first one, under a "…" line.
import { useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { cn } from '../kit/cn';
import { foldOffset, measureAnchor } from './foldAnchor';
import { FOLD_OVER_LINES, foldedHeight, lineHeightOf } from './rules';

/** The fade over the folded box's last lines, in em. */
const FADE_EM = 3;

interface FoldBoxProps {
  children: ReactNode;
  /** The text inside: one that cannot reach the fold is never measured. */
  text: string;
  unfolded: boolean;
  onUnfold?: () => void;
  /** Opens the message sheet; offered beside "Read more" when given. */
  onFullScreen?: () => void;
  readMore: string;
  fullScreen: string;
  light?: boolean;
  /** A selector of the elements the folded box must show (the first one found). */
  anchor?: string;
}

/** Fewer lines than the fold even at 30 characters a line: no need to measure. */
export function surelyShort(text: string): boolean {
  let lines = 0;
  for (const line of text.split('\n')) lines += Math.max(1, Math.ceil(line.length / 30));
  return lines < FOLD_OVER_LINES - 1;
}

export function FoldBox({ children, text, unfolded, onUnfold, onFullScreen, readMore, fullScreen, light, anchor }: FoldBoxProps) {
  const outer = useRef<HTMLDivElement>(null);
  const inner = useRef<HTMLDivElement>(null);
  const [folded, setFolded] = useState<number | null>(null);
  const [offset, setOffset] = useState(0);

  const mayFold = !unfolded && !surelyShort(text);
  useLayoutEffect(() => {
    const box = inner.current;
    if (!box || !mayFold) {
      setFolded(null);
      setOffset(0);
      return;
    }
    // Measured when the observer reports the box's size: after layout, never forcing one per
    // message while a long list is drawn.
    const measure = () => {
      const style = getComputedStyle(box);
      const height = foldedHeight(box.scrollHeight, lineHeightOf(style));
      setFolded(height);
      const found = height !== null && anchor ? measureAnchor(box, anchor) : null;
      const fade = FADE_EM * (parseFloat(style.fontSize) || 16);
      setOffset(found && height !== null ? foldOffset(height, fade, found.anchor, found.starts, box.scrollHeight) : 0);
    };
    if (typeof ResizeObserver === 'undefined') {
      measure();
      return;
    }
    const observer = new ResizeObserver(measure);
    observer.observe(box);
    return () => observer.disconnect();
  }, [mayFold, anchor]);

  const fold = !unfolded && folded !== null;
  const shifted = fold && offset > 0;
  // A box never shifted is at its top already: writing its scroll position would force a layout
  // for every message of a list being drawn.
  const wasShifted = useRef(false);
  useLayoutEffect(() => {
    if (!shifted && !wasShifted.current) return;
    wasShifted.current = shifted;
    if (outer.current) outer.current.scrollTop = shifted ? offset : 0;
  }, [shifted, offset]);
  return (
    <div>
      {shifted ? <div aria-hidden data-fold-lead className={cn('leading-none', light ? 'text-brand-on/70' : 'text-ink-faint')}>…</div> : null}
      <div className="relative">
        <div ref={outer} data-fold={fold ? 'folded' : undefined} className={cn(fold && 'overflow-hidden')} style={fold ? { maxHeight: folded } : undefined}>
          <div ref={inner}>{children}</div>
        </div>
        {fold ? (
          <div aria-hidden className={cn('pointer-events-none absolute inset-x-0 bottom-0 h-[3em] bg-gradient-to-b from-transparent', light ? 'to-brand-solid' : 'to-paper')} />
        ) : null}
      </div>
      {fold ? (
        <div className="mt-1 flex gap-3 text-sm font-medium">
          <button type="button" className={cn('hover:underline', light ? 'text-brand-on' : 'text-brand')} onClick={onUnfold}>{readMore}</button>
          {onFullScreen ? <button type="button" className={cn('hover:underline', light ? 'text-brand-on' : 'text-brand')} onClick={onFullScreen}>{fullScreen}</button> : null}
        </div>
      ) : null}
    </div>
  );
}
