// "notion-page": a Notion page that one of the caller's readable messages shows, read with
// the Notion key of that message's space (the key never leaves the back end), answered as the desktop reader answers it: the page, its
// parent database, its first blocks and the pages related to it within that database.
import type { ServerResponse } from 'node:http';
import { runAs } from '../db.ts';
import { sendJson } from '../http.ts';
import { objectBody, refuse, signedIn, type Call } from './answer.ts';

type Json = any; // eslint-disable-line @typescript-eslint/no-explicit-any
const notionVersion = '2022-06-28';
const isNotionId = (t: string) => /^[0-9a-fA-F]{32}$/.test(t);
const stripDashes = (v: unknown) => (typeof v === 'string' ? v.replace(/-/g, '') : '');

async function notion(base: string, key: string, path: string, body?: unknown): Promise<Json> {
  const r = await fetch(`${base.replace(/\/+$/, '')}${path}`, {
    method: body === undefined ? 'GET' : 'POST',
    headers: { Authorization: `Bearer ${key}`, 'Notion-Version': notionVersion,
      ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(8000),
  });
  if (!r.ok) throw new Error(`notion ${r.status} ${r.statusText}`);
  return r.json();
}

// Relation properties of the database that point back into it and that the page fills.
export function selfRelations(page: Json, database: Json): [string, string][] {
  const dbKey = stripDashes(database?.id);
  const props = database?.properties;
  if (!dbKey || typeof props !== 'object' || props === null) return [];
  return Object.keys(props).sort().flatMap((name): [string, string][] => {
    const synced = props[name]?.relation?.dual_property?.synced_property_name;
    const rel = page?.properties?.[name]?.relation;
    if (typeof synced !== 'string' || !Array.isArray(rel) || rel.length === 0) return [];
    return stripDashes(props[name]?.relation?.database_id) === dbKey ? [[name, synced]] : [];
  });
}

export async function readNotionPage(base: string, key: string, id: string) {
  const page = await notion(base, key, `/pages/${id}`);
  const dbId = stripDashes(page?.parent?.database_id);
  const database = isNotionId(dbId) ? await notion(base, key, `/databases/${dbId}`).catch(() => null) : null;
  const blocks = await notion(base, key, `/blocks/${id}/children?page_size=12`)
    .then((b) => (Array.isArray(b?.results) ? b.results : []), () => []);
  const related: { property: string; pages: Json[] }[] = [];
  if (database && page?.id !== undefined) {
    for (const [name, synced] of selfRelations(page, database)) {
      const pages = await notion(base, key, `/databases/${stripDashes(database.id)}/query`,
        { filter: { property: synced, relation: { contains: page.id } }, page_size: 25 })
        .then((q) => (Array.isArray(q?.results) ? q.results : []), () => []);
      related.push({ property: name, pages });
    }
  }
  return { page, database, blocks, related };
}

export async function notionPage({ req, ctx, caller }: Call, res: ServerResponse) {
  signedIn(caller);
  const body = await objectBody(req);
  const id = stripDashes(body.page_id);
  if (!isNotionId(id)) throw refuse(400, 'not a Notion page id');
  // Only a page the caller was shown, with the key of a space where it was shown: the spaces
  // are found as the caller (their readable messages), the key with the service role, as no
  // user may select keys.
  const families = await runAs(ctx.pool, caller.role, caller.claims, async (db) =>
    (await db.query<{ f: string }>('select app.notion_page_families($1) as f', [id.toLowerCase()])).rows.map((r) => r.f));
  const key = families.length === 0 ? null : await runAs(ctx.pool, 'service_role', {}, async (db) =>
    (await db.query<{ key: string | null }>("select app.connector_key_in($1, 'notion') as key", [families])).rows[0]?.key);
  if (!key) throw refuse(404, 'no Notion key for this page in your threads');
  try {
    sendJson(res, 200, await readNotionPage(ctx.config.notion_api_url, key, id));
  } catch (err) {
    throw refuse(502, (err as Error).message);
  }
}
