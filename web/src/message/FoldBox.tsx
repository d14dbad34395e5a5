// A long body folds to twelve lines with a fade, "Read more" unfolds it; measured again whenever
// the box changes size.
import { useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { cn } from '../kit/cn';
import { FOLD_OVER_LINES, foldedHeight, lineHeightOf } from './rules';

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
}

/** Fewer lines than the fold even at 30 characters a line: no need to measure. */
export function surelyShort(text: string): boolean {
  let lines = 0;
  for (const line of text.split('\n')) lines += Math.max(1, Math.ceil(line.length / 30));
  return lines < FOLD_OVER_LINES - 1;
}

export function FoldBox({ children, text, unfolded, onUnfold, onFullScreen, readMore, fullScreen, light }: FoldBoxProps) {
  const inner = useRef<HTMLDivElement>(null);
  const [folded, setFolded] = useState<number | null>(null);

  const mayFold = !unfolded && !surelyShort(text);
  useLayoutEffect(() => {
    const box = inner.current;
    if (!box || !mayFold) {
      setFolded(null);
      return;
    }
    // Measured when the observer reports the box's size: after layout, never forcing one per
    // message while a long list is drawn.
    const measure = () => setFolded(foldedHeight(box.scrollHeight, lineHeightOf(getComputedStyle(box))));
    if (typeof ResizeObserver === 'undefined') {
      measure();
      return;
    }
    const observer = new ResizeObserver(measure);
    observer.observe(box);
    return () => observer.disconnect();
  }, [mayFold]);

  const fold = !unfolded && folded !== null;
  return (
    <div>
      <div className={cn('relative', fold && 'overflow-hidden')} style={fold ? { maxHeight: folded } : undefined}>
        <div ref={inner}>{children}</div>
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
