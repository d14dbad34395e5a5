// A Notion page in a sheet: its database, title, properties, related pages and first blocks.
import { ExternalLink } from 'lucide-react';
import { PrimaryButton } from '../kit/buttons';
import { shownHost } from '../links/hosts';
import { openOutside } from '../links/openPage';
import { useAnswer } from '../links/useAnswer';
import { Sheet } from '../sheets/Sheet';
import { useSheetLayer, type SheetViewProps } from '../sheets/SheetLayer';
import type { Texts } from '../texts';
import type { NotionSheetData } from './notionData';
import { NotionLogo } from './NotionLogo';
import { notionSheet } from './notionRead';

function Page({ data }: { data: NotionSheetData }) {
  const layer = useSheetLayer();
  return (
    <article className="mx-auto w-full max-w-[42rem] px-5 py-6" data-notion-sheet={data.url}>
      <div className="flex items-center gap-1.5 text-xs font-medium text-ink-faint">
        <NotionLogo />
        {data.database ?? 'Notion'}
      </div>
      {data.title ? <h2 className="mt-2 font-serif text-2xl font-semibold text-ink">{data.title}</h2> : null}
      {data.properties.length ? (
        <div className="mt-3 flex flex-wrap gap-1.5">
          {data.properties.map((p) => (
            <span key={p.name} className="inline-flex max-w-full items-baseline gap-1 rounded-full bg-track px-2.5 py-0.5 text-xs">
              <span className="text-ink-faint">{p.name}</span>
              <span className="truncate font-medium text-ink-soft">{p.value}</span>
            </span>
          ))}
        </div>
      ) : null}
      {data.related.map((entry) => (
        <section key={entry.name} className="mt-6">
          <h3 className="mb-2 text-xs font-semibold uppercase tracking-wide text-ink-faint">{entry.name} · {entry.pages.length}</h3>
          <ul className="divide-y divide-line rounded-lg border border-line">
            {entry.pages.map((page) => (
              <li key={page.url}>
                <button type="button" onClick={() => (layer ? layer.openNotion(page.url) : openOutside(page.url))}
                  className="flex w-full items-center gap-2 px-3 py-2 text-left text-sm outline-none hover:bg-track focus-visible:ring-2 focus-visible:ring-inset focus-visible:ring-brand">
                  <span className="min-w-0 flex-1 truncate text-ink">{page.title}</span>
                  {page.status ? <span className="shrink-0 rounded-full bg-track px-2 py-0.5 text-xs font-medium text-ink-soft">{page.status}</span> : null}
                </button>
              </li>
            ))}
          </ul>
        </section>
      ))}
      {data.body.length ? (
        <div className="mt-6 flex flex-col gap-3 font-msg text-[length:var(--msg-size)] leading-relaxed text-ink">
          {data.body.map((block, i) => (block.heading
            ? <h3 key={i} className="mt-2 font-sans text-base font-semibold text-ink first:mt-0">{block.text}</h3>
            : <p key={i} className="whitespace-pre-line">{block.text}</p>))}
        </div>
      ) : null}
    </article>
  );
}

export function NotionSheet({ address, close, texts }: { address: string; close(): void; texts: Texts }) {
  const data = useAnswer(address, notionSheet);
  const outside = () => {
    openOutside(address);
    close();
  };
  return (
    <Sheet title={data?.title ?? shownHost(address)} closeLabel={texts.close} onClose={close}
      actions={[{ label: texts.openInNotion, icon: <ExternalLink aria-hidden className="size-4" />, run: outside }]}>
      {data ? <Page data={data} /> : null}
      {data === null ? (
        <div className="flex flex-col items-center justify-center gap-3 p-10 text-center" data-notion-sheet-missing>
          <p className="text-sm text-ink-soft">{texts.cannotShowHere}</p>
          <PrimaryButton type="button" onClick={outside}>{texts.openInNotion}</PrimaryButton>
        </div>
      ) : null}
    </Sheet>
  );
}

export function NotionSheetView({ sheet, close, texts }: SheetViewProps) {
  return sheet.kind === 'notion' ? <NotionSheet address={sheet.url} close={close} texts={texts} /> : null;
}

