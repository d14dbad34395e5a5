// The cards view of a tag feed: the members of the linked CRM group, then every object the
// feed's messages cite, each with how often and where it was last cited, and the filing of a
// cited contact into a linked group.
import type { ReactNode } from 'react';
import { FolderPlus, Info, MessagesSquare, Users } from 'lucide-react';
import type { Id } from '../backend/records';
import { cn } from '../kit/cn';
import { fill, type Texts } from '../texts';
import { citedText, fileTargets, groupLabel, visibleItems, type CardItem, type LinkedGroup } from './cardRules';
import { LinkCard } from '../links/LinkCard';
import type { TagCardsSnapshot } from './TagCardsState';

export interface CardsViewProps {
  label: string;
  cards: TagCardsSnapshot;
  items: CardItem[];
  /** The linked groups whose read answered; readable is false when any read did not. */
  group: { readable: boolean; pending: boolean; groups: LinkedGroup[] };
  membersShown: number;
  onMoreMembers(): void;
  /** The status line of the last filing. */
  status: { text: string; ok: boolean } | null;
  onFile(item: CardItem, group: LinkedGroup): void;
  openAt(threadId: Id, messageId: Id): void;
  onOlder(): void;
  /** The key of an address's card: a new one makes the card read its object again. */
  cardKey(address: string): string;
  texts: Texts;
}

const PILL = 'inline-flex max-w-full items-center gap-1.5 rounded-full border px-2.5 py-0.5 text-xs font-medium outline-none focus-visible:ring-2 focus-visible:ring-brand';

export function CardsView(props: CardsViewProps) {
  const { cards, texts } = props;
  const { items, hiddenMembers } = visibleItems(props.items, props.membersShown);
  const lastMember = items.reduce((at, item, i) => (item.member ? i : at), -1);

  let body: ReactNode;
  if (cards.cards === null && cards.failed) {
    body = (
      <div className="flex flex-col items-center gap-2 p-6 text-center text-sm text-ink-soft" data-testid="cards-failed">
        <p>{texts.tagCardsFailed}</p>
        <button type="button" onClick={props.onOlder} disabled={cards.loading}
          className={cn(PILL, 'border-line bg-paper text-ink-soft hover:text-ink disabled:opacity-60')}>{cards.loading ? '…' : texts.retry}</button>
      </div>
    );
  } else if (cards.cards === null || props.group.pending) {
    body = <p className="p-6 text-center text-sm text-ink-faint">…</p>;
  } else if (items.length === 0) {
    body = <p className="mx-auto max-w-md p-6 text-center text-sm text-ink-soft" data-testid="cards-empty">{texts.tagCardsNone}</p>;
  } else {
    body = (
      <ul className="grid grid-cols-[repeat(auto-fill,minmax(17rem,1fr))] gap-x-4 gap-y-5" data-testid="cards">
        {items.map((item, i) => (
          <CardEntry key={item.key} item={item} groups={props.group.groups} onFile={props.onFile} openAt={props.openAt} cardKey={props.cardKey} texts={texts}
            after={i === lastMember && hiddenMembers > 0 ? (
              <button type="button" onClick={props.onMoreMembers} className={cn(PILL, 'border-line bg-paper text-ink-soft hover:text-ink')}>
                <Users aria-hidden className="size-3.5 shrink-0" />
                {fill(texts.tagMembersMore, { n: hiddenMembers })}
              </button>
            ) : null} />
        ))}
      </ul>
    );
  }

  return (
    <div role="region" aria-label={props.label} className="min-h-0 flex-1 overflow-y-auto" data-testid="cards-view">
      <div className="mx-auto flex w-full max-w-4xl flex-col gap-3 px-4 py-4">
        {!props.group.readable ? (
          <p className="flex items-start gap-2 rounded-lg border border-line bg-paper px-3 py-2 text-xs text-ink-soft" data-testid="members-unread">
            <Info aria-hidden className="mt-px size-3.5 shrink-0 text-ink-faint" />
            <span>{texts.tagMembersUnread}</span>
          </p>
        ) : null}
        <p role="status" className={cn('min-h-0 text-sm empty:hidden', props.status?.ok ? 'text-ok' : 'text-danger')} data-testid="filing-status">
          {props.status?.text ?? ''}
        </p>
        {body}
        {cards.cards !== null && cards.failed ? <p className="text-center text-xs text-danger">{texts.tagCardsFailed}</p> : null}
        {cards.more ? (
          <div className="flex justify-center py-2">
            <button type="button" onClick={props.onOlder} disabled={cards.loading}
              className={cn(PILL, 'border-line bg-paper px-3 py-1 text-ink-soft hover:text-ink disabled:opacity-60')}>
              {cards.loading ? '…' : texts.tagCardsOlder}
            </button>
          </div>
        ) : null}
      </div>
    </div>
  );
}

interface CardEntryProps {
  item: CardItem;
  groups: LinkedGroup[];
  onFile(item: CardItem, group: LinkedGroup): void;
  openAt(threadId: Id, messageId: Id): void;
  after: ReactNode;
  cardKey(address: string): string;
  texts: Texts;
}

function CardEntry({ item, groups, onFile, openAt, after, cardKey, texts }: CardEntryProps) {
  const targets = fileTargets(item, groups);
  const latest = item.latest;
  return (
    <>
      <li className="flex min-w-0 flex-col gap-1.5" data-card-key={item.key} data-member={item.member || undefined}>
        <LinkCard key={cardKey(item.url)} address={item.url} bare texts={texts} />
        <div className="flex min-w-0 flex-wrap items-center gap-1.5">
          {item.member && !latest ? (
            <span className={cn(PILL, 'border-transparent bg-brand-fill text-brand-deep')}>
              <Users aria-hidden className="size-3.5 shrink-0" />
              {texts.tagMember}
            </span>
          ) : null}
          {targets.map((group) => {
            const text = fill(texts.tagFile, { group: groupLabel(group, texts) });
            return (
              <button key={group.address} type="button" onClick={() => onFile(item, group)} title={text}
                className={cn(PILL, 'border-line bg-paper text-ink-soft hover:border-brand/50 hover:text-ink')}>
                <FolderPlus aria-hidden className="size-3.5 shrink-0" />
                <span className="truncate">{text}</span>
              </button>
            );
          })}
          {latest ? (
            <button type="button" onClick={() => openAt(latest.threadId, latest.messageId)} title={texts.openAt}
              className={cn(PILL, 'border-line bg-paper text-ink-soft hover:border-brand/50 hover:text-ink')}>
              <MessagesSquare aria-hidden className="size-3.5 shrink-0" />
              <span className="truncate">{`${citedText(item.count, texts)} · ${texts.tagCardLatest}`}</span>
            </button>
          ) : null}
        </div>
      </li>
      {after ? <li className="col-span-full flex">{after}</li> : null}
    </>
  );
}
