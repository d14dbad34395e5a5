// The text to read, in large type above the messages: it scrolls by itself at the chosen pace
// while a recording runs; a tap pauses it, and a reader's own scroll takes over from there.
import { useEffect, useMemo, useRef, useState } from 'react';
import { Minus, Plus, X } from 'lucide-react';
import { cn } from '../kit/cn';
import { fill, type Texts } from '../texts';
import { DEFAULT_RATE, nextOffset, prompterParagraphs, stepRate, tookOver, wordCount } from './prompterRules';

export function Prompter({ text, recording, close, texts }: { text: string; recording: boolean; close(): void; texts: Texts }) {
  const paragraphs = useMemo(() => prompterParagraphs(text), [text]);
  const words = useMemo(() => wordCount(paragraphs), [paragraphs]);
  const [rate, setRate] = useState(DEFAULT_RATE);
  const [paused, setPaused] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  // Where the prompter itself last put the text (fractional; the box keeps whole pixels).
  const placed = useRef(0);

  // A new recording goes on reading.
  useEffect(() => {
    if (recording) setPaused(false);
  }, [recording]);

  useEffect(() => {
    const element = box.current;
    if (!recording || paused || !element) return;
    placed.current = element.scrollTop;
    let last = performance.now();
    let frame = requestAnimationFrame(function step(time) {
      const seconds = (time - last) / 1000;
      last = time;
      if (tookOver(placed.current, element.scrollTop)) placed.current = element.scrollTop;
      placed.current = nextOffset(placed.current, element.scrollHeight - element.clientHeight, words, rate, seconds);
      element.scrollTop = placed.current;
      frame = requestAnimationFrame(step);
    });
    return () => cancelAnimationFrame(frame);
  }, [recording, paused, words, rate]);

  const hint = recording && paused ? texts.prompterPaused : texts.prompterHint;
  const small = 'inline-flex size-8 items-center justify-center rounded-md text-band-muted outline-none hover:bg-white/10 hover:text-band-ink focus-visible:ring-2 focus-visible:ring-brand disabled:opacity-40';
  return (
    <section aria-label={texts.prompter} data-testid="prompter" className="shrink-0 border-b border-band-line bg-band text-band-ink">
      <header className="flex items-center gap-2 px-4 py-1.5 text-xs">
        <span className="font-semibold uppercase tracking-wide">{texts.prompter}</span>
        <span aria-hidden className="text-band-muted">·</span>
        <span role="status" className="min-w-0 flex-1 truncate text-band-muted">{hint}</span>
        <button type="button" className={small} title={texts.prompterSlower} aria-label={texts.prompterSlower} onClick={() => setRate((r) => stepRate(r, -1))}>
          <Minus aria-hidden className="size-4" />
        </button>
        <span data-testid="prompter-rate" className="w-32 text-center tabular-nums">{fill(texts.prompterRate, { wpm: rate })}</span>
        <button type="button" className={small} title={texts.prompterFaster} aria-label={texts.prompterFaster} onClick={() => setRate((r) => stepRate(r, 1))}>
          <Plus aria-hidden className="size-4" />
        </button>
        <button type="button" className={small} title={texts.prompterClose} aria-label={texts.prompterClose} onClick={close}>
          <X aria-hidden className="size-4" />
        </button>
      </header>
      <div ref={box} data-testid="prompter-text" onClick={() => recording && setPaused((p) => !p)}
        className={cn('max-h-[38vh] overflow-y-auto px-6 pb-[19vh] pt-2 text-2xl font-medium leading-snug', recording && 'cursor-pointer')}>
        {paragraphs.map((p, i) => <p key={i} className="mx-auto mb-4 max-w-3xl">{p}</p>)}
      </div>
    </section>
  );
}
