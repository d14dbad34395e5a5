// The CRM sheets: a contact's (details, open deals, latest activities) and a document's (its
// chips and its PDF), each with the messages that name the object. A sheet that cannot read
// its object opens the address outside once and closes.
import { useEffect, useRef, useState } from 'react';
import { Building2, ExternalLink, UserPlus } from 'lucide-react';
import { Avatar } from '../faces/Avatar';
import { FaceTones, toneOfSeed } from '../faces/tones';
import { PrimaryButton } from '../kit/buttons';
import { shownHost } from '../links/hosts';
import { openOutside } from '../links/openPage';
import { useAnswer } from '../links/useAnswer';
import { Sheet } from '../sheets/Sheet';
import { PdfFrame } from '../sheets/PdfFrame';
import { useSheetLayer, type MentionsContext, type SheetViewProps } from '../sheets/SheetLayer';
import { fill, type Texts } from '../texts';
import { ActivityRow } from './ActivityRow';
import { activityGroups, contactChips, type ContactSheetData } from './contactData';
import { telephoneHref } from './telephone';
import { parseCrmObject } from './crmObject';
import { documentChips, documentKindLabel, type DocumentSheetData } from './documentData';
import { contactVcard, handOverVcard } from './handOver';
import { initialsOf } from './format';
import { MentionsSection } from './MentionsSection';
import { contactSheet, documentSheet } from './reads';
import { TamoLogo } from './TamoLogo';

function Pills({ labels }: { labels: readonly string[] }) {
  if (!labels.length) return null;
  return (
    <div className="mt-3 flex flex-wrap gap-1.5">
      {labels.map((label, i) => <span key={`${label}-${i}`} className="rounded-full bg-track px-2.5 py-0.5 text-xs font-medium text-ink-soft">{label}</span>)}
    </div>
  );
}

/** Without data the address opens outside, once, and the sheet goes. */
function useLeaveWithoutData(data: unknown, address: string, close: () => void) {
  const left = useRef(false);
  useEffect(() => {
    if (data !== null || left.current) return;
    left.current = true;
    openOutside(address);
    close();
  }, [data, address, close]);
}

function Section({ title, children }: { title: string; children: React.ReactNode }) {
  return (
    <section className="mt-6">
      <h3 className="mb-2 text-xs font-semibold uppercase tracking-wide text-ink-faint">{title}</h3>
      {children}
    </section>
  );
}

const shownLinkedin = (url: string) => url.replace(/^https:\/\//i, '').replace(/^www\./i, '');

function ContactBody({ data, texts }: { data: ContactSheetData; texts: Texts }) {
  const layer = useSheetLayer();
  const tel = telephoneHref(data.phone);
  const groups = activityGroups(data.activities, new Date(), texts);
  const details = data.email || data.phone || data.linkedin || data.city;
  const chips = [...contactChips(data, texts), ...(data.owner ? [fill(texts.tamoOwner, { owner: data.owner })] : [])];
  const organisation = data.organisation ? (
    data.organisationUrl && layer ? (
      <button type="button" title={texts.openHere} onClick={() => layer.openTamo(data.organisationUrl!)}
        className="rounded font-medium text-brand outline-none hover:underline focus-visible:ring-2 focus-visible:ring-brand">{data.organisation}</button>
    ) : <span>{data.organisation}</span>
  ) : null;
  return (
    <article className="mx-auto w-full max-w-[42rem] px-5 py-6" data-contact-sheet={data.url}>
      <div className="flex items-center gap-1.5 text-xs font-medium text-ink-faint">
        <TamoLogo />
        {data.isCompany ? texts.tamoOrganisation : texts.tamoContact}
      </div>
      <div className="mt-3 flex items-center gap-4">
        {data.isCompany
          ? <Avatar size={56} colour={FaceTones[toneOfSeed(data.name ?? data.url)]} icon={<Building2 aria-hidden className="size-6" />} />
          : <Avatar size={56} colour={FaceTones[toneOfSeed(data.name ?? data.url)]} letters={initialsOf(data.name)} />}
        <div className="min-w-0">
          <h2 className="truncate font-serif text-2xl font-semibold text-ink">{data.name ?? texts.tamoContact}</h2>
          {data.jobTitle || organisation ? (
            <p className="mt-0.5 text-sm text-ink-soft">
              {data.jobTitle}
              {data.jobTitle && organisation ? ' · ' : null}
              {organisation}
            </p>
          ) : null}
        </div>
      </div>
      <Pills labels={chips} />
      {details ? (
        <Section title={texts.tamoDetails}>
          <dl className="grid gap-1.5 text-sm text-ink">
            {data.email ? <dd><a className="text-brand hover:underline" href={`mailto:${data.email}`}>{data.email}</a></dd> : null}
            {data.phone ? <dd>{tel ? <a className="text-brand hover:underline" href={tel}>{data.phone}</a> : data.phone}</dd> : null}
            {data.linkedin ? (
              <dd><button type="button" className="rounded text-brand outline-none hover:underline focus-visible:ring-2 focus-visible:ring-brand" onClick={() => openOutside(data.linkedin!)}>{shownLinkedin(data.linkedin)}</button></dd>
            ) : null}
            {data.city ? <dd className="text-ink-soft">{data.city}</dd> : null}
          </dl>
        </Section>
      ) : null}
      {data.deals.length ? (
        <Section title={texts.tamoDeals}>
          <ul className="divide-y divide-line rounded-lg border border-line">
            {data.deals.map((deal) => (
              <li key={deal.id} className="flex items-baseline gap-3 px-3 py-2 text-sm">
                <span className="min-w-0 flex-1 truncate font-medium text-ink">{deal.title}</span>
                {deal.stage ? <span className="shrink-0 text-xs text-ink-soft">{deal.stage}</span> : null}
                {deal.amount ? <span className="shrink-0 tabular-nums text-ink">{deal.amount}</span> : null}
              </li>
            ))}
          </ul>
        </Section>
      ) : null}
      {groups.length ? (
        <Section title={texts.tamoActivities}>
          {groups.map((group) => (
            <div key={group.label} className="mb-3">
              <h4 className="mb-2 text-xs font-medium text-ink-soft">{group.label}</h4>
              <ol>
                {group.activities.map((activity, i) => (
                  <ActivityRow key={activity.id} activity={activity} today={group.today} last={i === group.activities.length - 1} texts={texts} />
                ))}
              </ol>
            </div>
          ))}
        </Section>
      ) : null}
    </article>
  );
}

export function ContactSheet({ address, mentions, close, texts }: { address: string; mentions: MentionsContext | null; close(): void; texts: Texts }) {
  const data = useAnswer(address, contactSheet);
  useLeaveWithoutData(data, address, close);
  const name = data?.name ?? null;
  const actions = [
    ...(name ? [{ label: texts.addToContacts, title: fill(texts.addToContactsTitle, { name }), icon: <UserPlus aria-hidden className="size-4" />, run: () => void handOverVcard(contactVcard(data!)) }] : []),
    { label: texts.openInTamo, icon: <ExternalLink aria-hidden className="size-4" />, run: () => { openOutside(address); close(); } },
  ];
  return (
    <Sheet title={name ?? texts.tamoContact} closeLabel={texts.close} onClose={close} actions={actions}>
      {data ? (
        <div className="flex h-full min-h-0 flex-col">
          <div className="min-h-0 flex-1 overflow-y-auto"><ContactBody data={data} texts={texts} /></div>
          <MentionsSection address={address} mentions={mentions} place="below" close={close} texts={texts} />
        </div>
      ) : null}
    </Sheet>
  );
}

/**
 * The sheet's data. A local PDF address it carries is released when the sheet goes, and at
 * once when the answer comes after the sheet went.
 */
function useDocumentSheet(address: string): DocumentSheetData | null | undefined {
  const [answer, setAnswer] = useState<{ address: string; data: DocumentSheetData | null } | null>(null);
  useEffect(() => {
    let live = true;
    let local: string | null = null;
    void documentSheet(address).then((data) => {
      if (data?.localPdf && data.pdfUrl) local = data.pdfUrl;
      if (live) setAnswer({ address, data });
      else if (local) URL.revokeObjectURL(local);
    }, () => live && setAnswer({ address, data: null }));
    return () => {
      live = false;
      if (local) URL.revokeObjectURL(local);
    };
  }, [address]);
  return answer?.address === address ? answer.data : undefined;
}

export function DocumentSheet({ address, mentions, close, texts }: { address: string; mentions: MentionsContext | null; close(): void; texts: Texts }) {
  const data = useDocumentSheet(address);
  useLeaveWithoutData(data, address, close);
  const kindLabel = data ? documentKindLabel(data, texts) : '';
  const title = data ? (data.party ?? data.number ?? kindLabel) : shownHost(address);
  const outside = () => {
    openOutside(address);
    close();
  };
  return (
    <Sheet title={title} closeLabel={texts.close} onClose={close} actions={[{ label: texts.openInTamo, icon: <ExternalLink aria-hidden className="size-4" />, run: outside }]}>
      {data ? (
        <div className="flex h-full min-h-0 flex-col" data-document-sheet={address}>
          <div className="border-b border-line px-5 py-4">
            <div className="flex items-center gap-1.5 text-sm font-medium text-ink">
              <TamoLogo />
              {kindLabel}
              {data.number ? <span className="text-ink-soft"> · {data.number}</span> : null}
            </div>
            <Pills labels={documentChips(data, texts)} />
          </div>
          <MentionsSection address={address} mentions={mentions} place="above" close={close} texts={texts} />
          {data.pdfUrl ? (
            <PdfFrame key={data.pdfUrl} address={data.pdfUrl} title={title} className="min-h-[50vh] w-full flex-1 border-0 bg-white" />
          ) : (
            <div className="flex flex-1 flex-col items-center justify-center gap-3 p-8 text-center">
              <p className="text-sm text-ink-soft">{texts.cannotShowHere}</p>
              <PrimaryButton type="button" onClick={outside}>{texts.openInTamo}</PrimaryButton>
            </div>
          )}
        </div>
      ) : null}
    </Sheet>
  );
}

/** The CRM kind of the sheet layer: a contact address gives the contact's sheet, any other the document's. */
export function CrmSheetView({ sheet, mentions, close, texts }: SheetViewProps) {
  if (sheet.kind !== 'tamo') return null;
  return parseCrmObject(sheet.url)?.kind === 'contact'
    ? <ContactSheet address={sheet.url} mentions={mentions} close={close} texts={texts} />
    : <DocumentSheet address={sheet.url} mentions={mentions} close={close} texts={texts} />;
}

