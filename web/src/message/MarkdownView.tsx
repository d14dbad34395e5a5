// Markdown with tables, task lists, strikethrough (double tildes only), footnotes and autolinks,
// drawn with a fixed set of elements. Images are not drawn; raw HTML shows as its text.
import { memo, useMemo, type ComponentProps, type ReactNode } from 'react';
import Markdown, { type Components } from 'react-markdown';
import remarkGfm from 'remark-gfm';
import { cn } from '../kit/cn';
import { linkTarget, onLinkClick } from '../links/openLink';
import { EMPTY_PILLS, type PillSet } from '../pills/pills';
import { htmlAsText, identifierCode, mentionPills, phoneLinks } from './markdownSteps';
import { Pill, type PillActions } from './Pill';
import { safeAddress } from './rules';

interface MarkdownViewProps extends PillActions {
  text: string;
  /** Own messages sit on the brand colour: every colour takes its light variant. */
  light?: boolean;
  pills?: PillSet;
}

function components(light: boolean, pills: PillSet, actions: PillActions): Components {
  const heading = ({ children }: { children?: ReactNode }) => <p className="my-1 text-[1.05em] font-semibold">{children}</p>;
  return {
    p: ({ children }) => <p className="my-1 whitespace-pre-line first:mt-0 last:mb-0">{children}</p>,
    a: ({ href, children }) => {
      const url = href ?? '';
      return (
        <a href={url || undefined} {...linkTarget(url)} onClick={(event) => onLinkClick(event, url)}
          className={cn('underline underline-offset-2', light ? 'text-brand-on' : 'text-brand')}>
          {children}
        </a>
      );
    },
    code: ({ children, className }) => (
      <code className={cn('rounded px-1 font-mono text-[0.88em]', light ? 'bg-white/15' : 'bg-track', className)}>{children}</code>
    ),
    pre: ({ children }) => (
      <pre className={cn('my-2 overflow-x-auto rounded-md p-2 font-mono text-[0.85em] [&>code]:bg-transparent [&>code]:p-0', light ? 'bg-white/10' : 'bg-track')}>{children}</pre>
    ),
    h1: heading, h2: heading, h3: heading, h4: heading, h5: heading, h6: heading,
    hr: () => <hr className={cn('my-2 border-0 border-t', light ? 'border-white/30' : 'border-line')} />,
    blockquote: ({ children }) => <blockquote className={cn('my-1 border-l-2 pl-2', light ? 'border-white/40' : 'border-line text-ink-soft')}>{children}</blockquote>,
    table: ({ children }) => (
      <div className="my-2 overflow-x-auto"><table className="border-collapse text-[0.92em]">{children}</table></div>
    ),
    th: ({ children, style }) => <th style={style} className={cn('max-w-[18rem] border px-2 py-1 text-left font-semibold', light ? 'border-white/30' : 'border-line')}>{children}</th>,
    td: ({ children, style }) => <td style={style} className={cn('max-w-[18rem] border px-2 py-1 align-top', light ? 'border-white/30' : 'border-line')}>{children}</td>,
    img: () => null,
    ul: ({ children, className }) => <ul className={cn('my-1 list-disc pl-5', className?.includes('contains-task-list') && 'list-none pl-1')}>{children}</ul>,
    ol: ({ children, start }) => <ol start={start} className="my-1 list-decimal pl-5">{children}</ol>,
    input: (props: ComponentProps<'input'>) => <input {...props} disabled className="mr-1 align-middle" />,
    span: ({ children, ...props }) => {
      const key = (props as Record<string, unknown>)['data-pill'];
      const pill = typeof key === 'string' ? pills.list.find((p) => `${p.kind}:${p.id}` === key) : undefined;
      if (!pill) return <span>{children}</span>;
      return <Pill pill={pill} text={String(children ?? '')} light={light} {...actions} />;
    },
  };
}

export const MarkdownView = memo(function MarkdownView({ text, light = false, pills = EMPTY_PILLS, onMention, tagAction }: MarkdownViewProps) {
  const plugins = useMemo(
    () => [[remarkGfm, { singleTilde: false }], phoneLinks, mentionPills(pills), identifierCode, htmlAsText] as ComponentProps<typeof Markdown>['remarkPlugins'],
    [pills],
  );
  const drawn = useMemo(() => components(light, pills, { onMention, tagAction }), [light, pills, onMention, tagAction]);
  return (
    <div className="break-words [overflow-wrap:anywhere]">
      <Markdown remarkPlugins={plugins} components={drawn} urlTransform={safeAddress}>{text}</Markdown>
    </div>
  );
});
