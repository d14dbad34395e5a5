// The box of an agent's card inside its bubble: a watch to set, access asked for, a page to
// open, or a go-ahead; with how it was answered, and for the space owner "Later".
import { Suspense, useState } from 'react';
import { AlarmClock, Clock, ExternalLink } from 'lucide-react';
import type { Message, Reaction } from '../backend/records';
import { invokeCommand, isDesktop } from '../bridge';
import { cn } from '../kit/cn';
import type { BubbleActions } from '../message/MessageBubble';
import { cardStatus, humanThumbs } from '../message/rules';
import { fill, type Texts } from '../texts';
import { grantLabel, grantModeText } from '../wording/grants';
import { watchScheduleText } from '../wording/schedule';
import { readCard, type CardView } from './card';
import { backWhen } from './reminders';
import { lazyScreen } from '../kit/lazyScreen';

// Opened from one button of a card: the dialog's code is fetched when the window is idle.
const RemindDialog = lazyScreen(() => import('./RemindDialog').then((m) => m.RemindDialog));

const ANSWERS: Record<string, 'denied' | 'allowedOnce' | 'allowedAlways'> = { denied: 'denied', once: 'allowedOnce', always: 'allowedAlways' };
const working = (status: Message['dispatch_status']) => status === 'pending' || status === 'running';

function WatchLines({ card, texts }: { card: CardView; texts: Texts }) {
  const watch = card.watch!;
  const state = card.answer === 'watching' ? texts.watching : card.answer === 'invalid' ? texts.watchInvalid : texts.watchHint;
  return (
    <>
      <div className="mt-1 text-ink">{'⏰ '}{watchScheduleText(watch.at, watch.every, texts)}</div>
      <div data-testid="card-status" className={cn('mt-1 text-xs', card.answer === 'invalid' ? 'text-danger' : 'text-ink-faint')}>{state}</div>
    </>
  );
}

function AccessLines({ message, card, actions, texts }: { message: Message; card: CardView; actions: BubbleActions; texts: Texts }) {
  const grant = card.grant!;
  const connector = grant.kind === 'connector';
  const answer = card.answer ? ANSWERS[card.answer] : undefined;
  const [sent, setSent] = useState(false);
  const answerWith = (allow: boolean, scope: 'once' | 'always') => {
    setSent(true);
    actions.answerAccess?.(allow, scope);
    // The buttons stay until the back end records the answer; a failed answer changes nothing.
    setTimeout(() => setSent(false), 1500);
  };
  return (
    <>
      <div className={cn('mt-1 text-ink', !connector && 'font-mono text-[0.8rem]')}>
        {grantLabel(grant, texts)} · {grantModeText(grant, texts)}
      </div>
      {answer ? (
        <div data-testid="card-status" className="mt-1 text-xs text-ink-faint">
          {texts[answer]}{working(message.dispatch_status) ? ` · ${texts.doing}` : ''}
        </div>
      ) : actions.answerAccess ? (
        <div className="mt-2 flex flex-wrap gap-1.5">
          <AnswerButton onClick={() => answerWith(true, 'once')} disabled={sent} strong>{texts.allowOnce}</AnswerButton>
          <AnswerButton onClick={() => answerWith(true, 'always')} disabled={sent}>{texts.allowAlways}</AnswerButton>
          <AnswerButton onClick={() => answerWith(false, 'always')} disabled={sent} danger>{texts.deny}</AnswerButton>
        </div>
      ) : null}
    </>
  );
}

function AnswerButton({ children, onClick, disabled, strong, danger }: { children: string; onClick(): void; disabled: boolean; strong?: boolean; danger?: boolean }) {
  return (
    <button type="button" onClick={onClick} disabled={disabled}
      className={cn('rounded-lg border px-2.5 py-1 text-xs font-medium outline-none focus-visible:ring-2 focus-visible:ring-brand disabled:opacity-50',
        strong ? 'border-brand-solid bg-brand-solid text-brand-on hover:bg-brand' : danger ? 'border-line bg-paper text-danger hover:bg-danger-fill' : 'border-line bg-paper text-ink hover:bg-track')}>
      {children}
    </button>
  );
}

function PageButton({ url, texts }: { url: string; texts: Texts }) {
  const host = new URL(url).hostname.replace(/^www\./, '');
  const desktop = isDesktop();
  const label = `${host} · ${desktop ? texts.openInWindow : texts.openInBrowser}`;
  const look = 'mt-2 inline-flex max-w-full items-center gap-1.5 rounded-lg border border-line bg-paper px-2.5 py-1 text-xs font-medium text-brand outline-none hover:bg-track focus-visible:ring-2 focus-visible:ring-brand';
  return (
    <>
      {desktop ? (
        <button type="button" className={look} onClick={() => void invokeCommand('page_open', { url }).catch((error) => console.error('page window', error))}>
          <ExternalLink aria-hidden className="size-3.5 shrink-0" /><span className="truncate">{label}</span>
        </button>
      ) : (
        <a href={url} target="_blank" rel="noopener noreferrer" className={look}>
          <ExternalLink aria-hidden className="size-3.5 shrink-0" /><span className="truncate">{label}</span>
        </a>
      )}
      <div className="mt-1 text-xs text-ink-faint">{texts.pageCardHint}</div>
    </>
  );
}

export function CardBox({ message, reactions, reminder, actions, texts }: { message: Message; reactions: Reaction[]; reminder: string | null; actions: BubbleActions; texts: Texts }) {
  const card = readCard(message.card);
  const [reminding, setReminding] = useState(false);
  const variant = card.watch ? 'watch' : card.grant ? 'access' : 'plain';
  const back = reminder ? new Date(reminder) : null;
  return (
    <div data-card={variant} className="mt-2 rounded-lg border border-line bg-bg px-3 py-2 text-sm text-ink">
      {card.title ? <div className="font-semibold">{card.title}</div> : null}
      {card.action ? <div className="text-ink-soft">{card.action}</div> : null}
      {variant === 'watch' ? <WatchLines card={card} texts={texts} /> : null}
      {variant === 'access' ? <AccessLines message={message} card={card} actions={actions} texts={texts} /> : null}
      {variant === 'plain' ? (
        <>
          {card.page ? <PageButton url={card.page} texts={texts} /> : null}
          <div data-testid="card-status" className="mt-1 text-xs text-ink-faint">{texts[cardStatus(message.dispatch_status, humanThumbs(reactions))]}</div>
          {back && !Number.isNaN(back.getTime()) ? (
            <div data-testid="card-back" className="mt-1 flex items-center gap-1 text-xs text-ink-soft">
              <Clock aria-hidden className="size-3.5" /> {fill(texts.remindBack, { when: backWhen(back, new Date()) })}
            </div>
          ) : actions.remind ? (
            <button type="button" onClick={() => setReminding(true)}
              className="mt-1.5 inline-flex items-center gap-1 rounded-md px-1 py-0.5 text-xs font-medium text-brand outline-none hover:bg-brand-fill focus-visible:ring-2 focus-visible:ring-brand">
              <AlarmClock aria-hidden className="size-3.5" /> {texts.remindLater}
            </button>
          ) : null}
        </>
      ) : null}
      {reminding && actions.remind ? (
        <Suspense fallback={null}>
          <RemindDialog title={card.title} texts={texts} onClose={() => setReminding(false)}
            onRemind={async (at) => {
              await actions.remind!(at.toISOString());
            }} />
        </Suspense>
      ) : null}
    </div>
  );
}
