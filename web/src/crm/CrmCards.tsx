// The cards of CRM addresses: a contact, a document or a segment as read, and the fallback
// card while reading, when the read answers nothing, and always for deals.
import { Building2, Mail, Paperclip, Phone, UserPlus } from 'lucide-react';
import { Avatar } from '../faces/Avatar';
import { toneOfSeed, FaceTones } from '../faces/tones';
import { sendMenu } from '../bridge/menus';
import { CardAction, ObjectCard } from '../links/ObjectCard';
import { useAnswer } from '../links/useAnswer';
import { useSheetLayer } from '../sheets/SheetLayer';
import { fill, type Texts } from '../texts';
import { crmAccess, type CrmAccess } from './access';
import { contactChips, type ContactCardData } from './contactData';
import { crmObjectLabel, parseCrmObject, type CrmObject } from './crmObject';
import { documentChips, documentKindLabel, type DocumentCardData } from './documentData';
import { initialsOf, relativeDay } from './format';
import { contactVcard, handOverVcard } from './handOver';
import { contactCard, documentCard, segmentCard } from './reads';
import type { SegmentCardData } from './segmentData';
import { telephoneHref } from './telephone';
import { TamoLogo } from './TamoLogo';

/** Whether a layer can show this object in a sheet: contacts and documents. */
const sheetKind = (object: CrmObject) => object.kind === 'contact' || object.kind === 'document';

function useCrmSheet(object: CrmObject) {
  const layer = useSheetLayer();
  return layer && sheetKind(object) ? () => layer.openTamo(object.url) : null;
}

const askAccess = () => crmAccess();

export function CrmFallbackCard({ object, texts }: { object: CrmObject; texts: Texts }) {
  const access = useAnswer<CrmAccess>(object.url, askAccess);
  const detail = access === 'connect-here' ? texts.tamoNotConnectedHere : access === 'elsewhere' ? texts.tamoReadElsewhere : null;
  return (
    <ObjectCard kind="tamo-fallback" href={object.url} logo={<TamoLogo />} source="Tamo" heading={crmObjectLabel(object, texts)} detail={detail}
      outsideTitle={texts.openInTamo} texts={texts}
      actions={access === 'connect-here' ? <CardAction icon={<TamoLogo className="size-3.5" />} label={texts.tamoConnect} onClick={() => sendMenu('settings:connectors')} /> : null} />
  );
}

function ContactFace({ data }: { data: ContactCardData }) {
  const colour = FaceTones[toneOfSeed(data.name ?? data.url)];
  return data.isCompany
    ? <Avatar size={36} colour={colour} icon={<Building2 aria-hidden className="size-4" />} />
    : <Avatar size={36} colour={colour} letters={initialsOf(data.name)} />;
}

export function ContactCardView({ data, object, texts }: { data: ContactCardData; object: CrmObject; texts: Texts }) {
  const openSheet = useCrmSheet(object);
  const when = relativeDay(data.lastActivityAt, new Date());
  const excerpt = [data.owner ? fill(texts.tamoOwner, { owner: data.owner }) : null, when ? fill(texts.tamoLastActivity, { when }) : null].filter(Boolean).join(' · ');
  const tel = telephoneHref(data.phone);
  const actions = [
    data.email ? <CardAction key="mail" icon={<Mail aria-hidden className="size-3.5" />} label={data.email} href={`mailto:${data.email}`} /> : null,
    tel ? <CardAction key="call" icon={<Phone aria-hidden className="size-3.5" />} label={data.phone!} href={tel} /> : null,
    data.name ? <CardAction key="vcard" icon={<UserPlus aria-hidden className="size-3.5" />} label={texts.addToContacts}
      title={fill(texts.addToContactsTitle, { name: data.name })} onClick={() => void handOverVcard(contactVcard(data))} /> : null,
  ].filter(Boolean);
  return (
    <ObjectCard kind="tamo-contact" href={data.url} logo={<TamoLogo />} source={data.isCompany ? texts.tamoOrganisation : texts.tamoContact}
      chips={contactChips(data, texts).map((label) => ({ label }))} face={<ContactFace data={data} />}
      heading={data.name ?? texts.tamoContact} detail={[data.jobTitle, data.organisation].filter(Boolean).join(' · ') || null}
      excerpt={excerpt || null} actions={actions.length ? actions : null} openSheet={openSheet} outsideTitle={texts.openInTamo} texts={texts} />
  );
}

export function DocumentCardView({ data, object, texts }: { data: DocumentCardData; object: CrmObject; texts: Texts }) {
  const openSheet = useCrmSheet(object);
  const kindLabel = documentKindLabel(data, texts);
  const badge = data.hasAttachment ? (
    <span title={texts.tamoAttachment} className="inline-flex items-center gap-0.5 text-ink-faint">
      <Paperclip aria-label={texts.tamoAttachment} className="size-3" />
    </span>
  ) : null;
  return (
    <ObjectCard kind="tamo-document" href={data.url} logo={<TamoLogo />} source={kindLabel} badge={badge}
      chips={documentChips(data, texts).map((label) => ({ label }))} heading={data.party ?? data.number ?? kindLabel}
      detail={data.party ? data.number : null} openSheet={openSheet} outsideTitle={texts.openInTamo} texts={texts} />
  );
}

export function SegmentCardView({ data, texts }: { data: SegmentCardData; texts: Texts }) {
  const n = data.members.length;
  return (
    <ObjectCard kind="tamo-segment" href={data.url} logo={<TamoLogo />} source={texts.tamoSegment} heading={data.name ?? texts.tamoSegment}
      detail={n === 1 ? texts.tamoSegmentMembersOne : fill(texts.tamoSegmentMembers, { n })} outsideTitle={texts.openInTamo} texts={texts} />
  );
}

/** The card of a CRM address: its object once read, the fallback until then and without one. */
export function CrmCard({ address, texts }: { address: string; texts: Texts }) {
  const object = parseCrmObject(address);
  const kind = object?.kind ?? null;
  const contact = useAnswer(kind === 'contact' ? address : null, contactCard);
  const document = useAnswer(kind === 'document' ? address : null, documentCard);
  const segment = useAnswer(kind === 'segment' ? address : null, segmentCard);
  if (!object) return null;
  if (contact) return <ContactCardView data={contact} object={object} texts={texts} />;
  if (document) return <DocumentCardView data={document} object={object} texts={texts} />;
  if (segment) return <SegmentCardView data={segment} texts={texts} />;
  return <CrmFallbackCard object={object} texts={texts} />;
}
