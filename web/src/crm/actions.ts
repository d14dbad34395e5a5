// What the page does in the CRM: joining a contact to a segment, keeping a shared artifact on a
// contact's timeline, saving the CRM keys of this computer and switching the relay on and off.
import { backend } from '../backend/client';
import { invokeCommand, setProviderKey } from '../bridge/commands';
import { inShell, isDesktop } from '../bridge/platform';
import { forgetRelayStatus, resetCrm } from './access';
import { isUuid } from './contactData';
import { parseCrmObject } from './crmObject';
import { forgetCrmReads } from './reads';
import { failureAnswer, type CrmActionAnswer } from './refusal';

export async function joinSegment(segmentAddress: string, contactAddress: string): Promise<CrmActionAnswer> {
  const segment = parseCrmObject(segmentAddress);
  const contact = parseCrmObject(contactAddress);
  if (segment?.kind !== 'segment' || contact?.kind !== 'contact' || segment.company !== contact.company || !inShell()) return 'failed';
  try {
    await invokeCommand('tamo_join_segment', { company: segment.company, segment: segment.segmentId, contact: contact.contactId });
  } catch (error) {
    return failureAnswer(error);
  }
  forgetCrmReads(segmentAddress, contactAddress);
  return 'done';
}

export interface ArtifactShare {
  messageId: string;
  title: string;
  caption: string | null;
  url: string | null;
  media: string;
  maker: string | null;
  note: string | null;
}

/** The `tamo_log_activity` arguments of a share, or null when the share cannot be made. */
export function shareArguments(contactAddress: string, share: ArtifactShare): Record<string, unknown> | null {
  const contact = parseCrmObject(contactAddress);
  const subject = share.title.trim().slice(0, 300);
  if (contact?.kind !== 'contact' || !subject || !isUuid(share.messageId)) return null;
  const body = [share.caption?.trim(), share.note?.trim()].filter(Boolean).join('\n\n').slice(0, 4000) || null;
  const link = share.url && /^https:\/\/\S+$/.test(share.url) && share.url.length <= 2000 ? share.url : null;
  return {
    company: contact.company, contact: contact.contactId, subject, body, link,
    sourceRef: `artifact:${share.messageId.toLowerCase()}:${contact.contactId}`,
    payload: { kind: 'artifact', media: share.media, ...(share.maker ? { made_by: share.maker } : {}) },
  };
}

/** Keeps the artifact as an activity on the contact's timeline. */
export async function shareArtifact(contactAddress: string, share: ArtifactShare): Promise<CrmActionAnswer> {
  const args = shareArguments(contactAddress, share);
  if (!args || !inShell()) return 'failed';
  try {
    await invokeCommand('tamo_log_activity', args);
  } catch (error) {
    return failureAnswer(error);
  }
  forgetCrmReads(contactAddress);
  return 'done';
}

export interface CrmKeys {
  url: string;
  anonKey: string;
  email: string;
  password: string;
}

/** Why keys cannot be saved here: said plainly rather than failing without a word. */
export class KeysNeedDesktop extends Error {}

/**
 * Saves the four CRM keys: the desktop program keeps them in this computer's settings; another
 * shell is asked to keep them itself. A browser holds no keys, and a shell that cannot keep
 * them says so.
 */
export async function saveCrmKeys(keys: CrmKeys, needDesktopText: string): Promise<void> {
  const values = { tamo_url: keys.url.trim(), tamo_anon_key: keys.anonKey.trim(), tamo_email: keys.email.trim(), tamo_password: keys.password.trim() };
  if (isDesktop()) {
    for (const [name, value] of Object.entries(values)) await setProviderKey(name, value);
  } else if (inShell()) {
    await invokeCommand('tamo_save_keys', { url: values.tamo_url, anonKey: values.tamo_anon_key, email: values.tamo_email, password: values.tamo_password })
      .catch(() => {
        throw new KeysNeedDesktop(needDesktopText);
      });
  } else {
    throw new KeysNeedDesktop(needDesktopText);
  }
  resetCrm();
}

/** Turns the relay on: the CRM's sign-in address to open, or null. */
export async function relayOn(): Promise<string | null> {
  try {
    const { data, error } = await backend().functions.invoke('tamo-relay', { body: { action: 'start' } });
    forgetRelayStatus();
    const address = error ? null : (data as { authorize_url?: unknown } | null)?.authorize_url;
    return typeof address === 'string' && address.startsWith('https://') ? address : null;
  } catch {
    return null;
  }
}

/** Turns the relay off (the function, else the procedure); whether either did. */
export async function relayOff(): Promise<boolean> {
  let done = false;
  try {
    done = !(await backend().functions.invoke('tamo-relay', { body: { action: 'stop' } })).error;
  } catch {
    done = false;
  }
  if (!done) done = await Promise.resolve(backend().rpc('tamo_relay_disconnect')).then(({ error }) => !error, () => false);
  resetCrm();
  return done;
}
