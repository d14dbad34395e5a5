// A message's text: large when it is only emoji, plain with links and pills, or markdown with its
// signature set apart.
import { memo } from 'react';
import { cn } from '../kit/cn';
import { isEmojiOnly, linkPieces, splitSignature } from '../links/reading';
import { linkTarget, onLinkClick } from '../links/openLink';
import { EMPTY_PILLS, segments, type PillSet } from '../pills/pills';
import { lazyScreen } from '../kit/lazyScreen';
import { Pill, type PillActions } from './Pill';

// The markdown parser and renderer are the page's largest part after the rendering library: a
// chunk of their own, fetched as soon as a thread view opens (see `fetchMarkdown`). A list of
// messages waits for it in its Suspense boundary, so it shows whole, never half-drawn. Should the
// chunk not arrive (a browser offline after an update), messages show as plain text instead.
const MarkdownView = lazyScreen(() =>
  import('./MarkdownView').then(
    (m) => m.MarkdownView,
    (error: unknown) => {
      console.error('markdown', error);
      return function MarkdownAsPlainText({ text, light, pills = EMPTY_PILLS, ...actions }: MarkdownProps) {
        return <PlainText text={text} light={light} pills={pills} {...actions} />;
      };
    },
  ),
);
type MarkdownProps = PillActions & { text: string; light?: boolean; pills?: PillSet };

/** Fetches the markdown code (once), ahead of the first message that needs it. */
export const fetchMarkdown = MarkdownView.prefetch;

interface RichTextProps extends PillActions {
  text: string;
  markdown: boolean;
  light?: boolean;
  pills?: PillSet;
}

function PlainText({ text, light, pills, ...actions }: Omit<RichTextProps, 'markdown'> & { pills: PillSet }) {
  return (
    <div className="whitespace-pre-wrap break-words [overflow-wrap:anywhere]">
      {linkPieces(text).map((piece, i) =>
        piece.href ? (
          <a key={i} href={piece.href} {...linkTarget(piece.href)} onClick={(event) => onLinkClick(event, piece.href!)}
            className={cn('underline underline-offset-2', light ? 'text-brand-on' : 'text-brand')}>
            {piece.text}
          </a>
        ) : (
          segments(piece.text, pills).map((segment, j) =>
            segment.pill ? <Pill key={`${i}.${j}`} pill={segment.pill} text={segment.text} light={light} {...actions} /> : <span key={`${i}.${j}`}>{segment.text}</span>,
          )
        ),
      )}
    </div>
  );
}

export const RichText = memo(function RichText({ text, markdown, light = false, pills = EMPTY_PILLS, ...actions }: RichTextProps) {
  if (isEmojiOnly(text)) {
    return <div role="img" aria-label={text.trim()} className="text-4xl leading-tight">{text.trim()}</div>;
  }
  if (!markdown) return <PlainText text={text} light={light} pills={pills} {...actions} />;
  const { body, signature } = splitSignature(text);
  return (
    <>
      <MarkdownView text={body} light={light} pills={pills} {...actions} />
      {signature ? <div className={cn('mt-1 text-xs', light ? 'text-brand-on/70' : 'text-ink-faint')}>{signature}</div> : null}
    </>
  );
});
