import { useLayoutEffect, useState, type RefObject } from 'react';
import { keptInside, type Point } from './placement';

/**
 * Where a floating box stands once its real size is known: the first guess is drawn, measured
 * before the frame is painted, and moved inside the window, so a menu longer than its guess is
 * never cut at the window's bottom edge.
 */
export function useKeptInside(box: RefObject<HTMLElement | null>, guess: Point): Point {
  const [at, setAt] = useState(guess);
  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    const { width, height } = element.getBoundingClientRect();
    const next = keptInside(guess, { width, height }, { width: window.innerWidth, height: window.innerHeight });
    setAt((now) => (now.x === next.x && now.y === next.y ? now : next));
  }, [box, guess.x, guess.y]); // eslint-disable-line react-hooks/exhaustive-deps
  return at;
}
