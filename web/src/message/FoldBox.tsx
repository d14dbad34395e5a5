// A long body folds to twelve lines with a fade, "Read more" unfolds it; measured again whenever
// the box changes size.
import { useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { cn } from '../kit/cn';
import { foldedHeight, lineHeightOf } from './rules';

interface FoldBoxProps {
  children: ReactNode;
  unfolded: boolean;
  onUnfold?: () => void;
  /** Opens the message sheet; offered beside "Read more" when given. */
  onFullScreen?: () => void;
  readMore: string;
  fullScreen: string;
  light?: boolean;
}

export function FoldBox({ children, unfolded, onUnfold, onFullScreen, readMore, fullScreen, light }: FoldBoxProps) {
  const inner = useRef<HTMLDivElement>(null);
  const [folded, setFolded] = useState<number | null>(null);

  useLayoutEffect(() => {
    const box = inner.current;
    if (!box || unfolded) return;
    const measure = () => setFolded(foldedHeight(box.scrollHeight, lineHeightOf(getComputedStyle(box))));
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(box);
    return () => observer.disconnect();
  }, [unfolded]);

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
