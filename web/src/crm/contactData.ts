// A CRM contact as its card and sheet show it, from the device's `tamo_contact` answer or the
// relay's record of the same form, and its activities as the sheet lists them.
import type { Texts } from '../texts';
import { CRM_HOST } from './crmObject';
import { localDay, moneyText, textOf } from './format';
import { pageLocale } from '../locale/formatLocale';

type Json = Record<string, unknown>;
const isRecord = (v: unknown): v is Json => typeof v === 'object' && v !== null && !Array.isArray(v);
const record = (v: unknown): Json => (isRecord(v) ? v : {});
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

export const isUuid = (value: unknown): value is string => typeof value === 'string' && UUID.test(value);

/** The CRM's web address of a contact. */
export function contactAddress(company: string, contact: string, host = CRM_HOST): string {
  return `https://${host}/c/${company.toLowerCase()}/contacts/${contact.toLowerCase()}`;
}

export interface ContactCardData {
  url: string;
  name: string | null;
  isCompany: boolean;
  organisation: string | null;
  jobTitle: string | null;
  status: string | null;
  owner: string | null;
  lastActivityAt: string | null;
  segments: string[];
  email: string | null;
  phone: string | null;
  linkedin: string | null;
}

export interface ContactDeal { id: string; title: string; stage: string | null; amount: string | null; expectedOn: string | null }
export interface ContactActivity { id: string; kind: string; occurredAt: string; subject: string | null; body: string | null; actor: string | null }

export interface ContactSheetData extends ContactCardData {
  city: string | null;
  organisationUrl: string | null;
  deals: ContactDeal[];
  activities: ContactActivity[];
}

export function contactCardData(answer: unknown, url: string): ContactCardData | null {
  if (!isRecord(answer) || !isRecord(answer.contact)) return null;
  const contact = answer.contact;
  const card = record(answer.card);
  const linkedin = textOf(card.linkedin_url);
  return {
    url,
    name: textOf(contact.name),
    isCompany: contact.is_company === true,
    organisation: textOf(record(answer.organisation).name),
    jobTitle: textOf(card.job_title),
    status: textOf(card.status),
    owner: textOf(card.owner),
    lastActivityAt: textOf(card.last_activity_at),
    segments: (Array.isArray(answer.segments) ? answer.segments : []).map((s) => textOf(record(s).name)).filter((n): n is string => !!n),
    email: textOf(contact.email),
    phone: textOf(contact.phone),
    linkedin: linkedin && /^https:\/\//i.test(linkedin) ? linkedin : null,
  };
}

/** The subject without a leading "[actor]" the CRM wrote into it (when something remains). */
export function activitySubject(subject: string | null, actor: string | null): string | null {
  if (!subject) return null;
  const tagged = /^\[([^\]]{0,40})\]\s*/.exec(subject);
  if (!tagged || !actor || tagged[1].trim().toLowerCase() !== actor.trim().toLowerCase()) return subject;
  const rest = subject.slice(tagged[0].length);
  return rest ? rest : subject;
}

function activityOf(row: unknown): ContactActivity | null {
  const a = record(row);
  const occurredAt = textOf(a.occurred_at);
  if (a.id === undefined || a.id === null || !occurredAt) return null;
  const actor = textOf(a.actor);
  const read = textOf(a.subject) ?? textOf(a.body);
  const subject = activitySubject(read, actor);
  const body = textOf(a.body);
  return { id: String(a.id), kind: textOf(a.kind) ?? 'note', occurredAt, subject, body: body && body !== subject && body !== read ? body : null, actor };
}

export function contactSheetData(answer: unknown, url: string, company: string, locale?: string): ContactSheetData | null {
  const card = contactCardData(answer, url);
  if (!card) return null;
  const a = answer as Json;
  const organisation = record(a.organisation);
  const deals = (Array.isArray(a.deals) ? a.deals : []).map(record).filter((d) => d.id !== undefined && d.id !== null).map((d) => ({
    id: String(d.id),
    title: textOf(d.title) ?? '—',
    stage: textOf(d.stage),
    amount: moneyText(d.amount, d.currency_code, locale),
    expectedOn: textOf(d.expected_on)?.slice(0, 10) ?? null,
  }));
  return {
    ...card,
    city: textOf(record(a.contact).city),
    organisationUrl: isUuid(organisation.id) && isUuid(company) ? contactAddress(company, organisation.id) : null,
    deals,
    activities: (Array.isArray(a.activities) ? a.activities : []).map(activityOf).filter((x): x is ContactActivity => x !== null),
  };
}

const label = (table: Record<string, string>, key: string) => (Object.hasOwn(table, key) ? table[key] : key);

/** The relation's label, then the segments not named like the organisation. */
export function contactChips(data: ContactCardData, texts: Texts): string[] {
  const organisation = data.organisation?.trim().toLowerCase() ?? null;
  const chips = data.status ? [label(texts.tamoRelation, data.status)] : [];
  return [...chips, ...data.segments.filter((s) => s.trim().toLowerCase() !== organisation)];
}

export interface FoldedActivity extends ContactActivity { count: number }
export interface ActivityGroup { label: string; today: boolean; activities: FoldedActivity[] }

/** Newest first, a repeat of the one just kept folded into it, grouped by today, this week, then month. */
export function activityGroups(activities: readonly ContactActivity[], now: Date, texts: Texts, locale?: string): ActivityGroup[] {
  const sorted = [...activities].sort((a, b) => Date.parse(b.occurredAt) - Date.parse(a.occurredAt) || (a.occurredAt < b.occurredAt ? 1 : -1));
  const kept: FoldedActivity[] = [];
  for (const activity of sorted) {
    const last = kept[kept.length - 1];
    if (last && last.kind === activity.kind && last.actor === activity.actor && last.subject === activity.subject) last.count += 1;
    else kept.push({ ...activity, count: 1 });
  }
  const today = localDay(now);
  const groups: ActivityGroup[] = [];
  for (const activity of kept) {
    const time = new Date(activity.occurredAt);
    const day = Number.isNaN(time.getTime()) ? '' : localDay(time);
    const ago = (Date.UTC(now.getFullYear(), now.getMonth(), now.getDate()) - Date.UTC(time.getFullYear(), time.getMonth(), time.getDate())) / 86_400_000;
    const isToday = day >= today;
    const name = isToday ? texts.tamoToday : ago < 7 ? texts.tamoThisWeek : monthLabel(time, locale);
    const group = groups[groups.length - 1];
    if (group && group.label === name) group.activities.push(activity);
    else groups.push({ label: name, today: isToday, activities: [activity] });
  }
  return groups;
}

function monthLabel(time: Date, locale: string = pageLocale()): string {
  const text = Number.isNaN(time.getTime()) ? '' : time.toLocaleDateString(locale, { month: 'long', year: 'numeric' });
  return text.charAt(0).toUpperCase() + text.slice(1);
}
