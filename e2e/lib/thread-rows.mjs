// A service client for the thread tests: rows written as the back end's own services write
// them (messages at a chosen time, agents' messages), read back to check.
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { root } from './page.mjs';

const fromBackend = createRequire(join(root, 'backend/package.json'));

export function serviceClient(h) {
  const { createClient } = fromBackend('@supabase/supabase-js');
  return createClient(h.backendUrl, h.keys.service, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
    realtime: { transport: fromBackend('ws') }, db: { retry: false },
  });
}

/** Inserts rows with the service key and answers them; a refusal fails the test at once. */
export async function insert(db, table, rows) {
  const { data, error } = await db.from(table).insert(rows).select('*');
  if (error) throw new Error(`${table}: ${error.message}`);
  return data;
}

/** Opens the page and then the thread, by its row in the sidebar. */
export async function openThread(page, h, threadId) {
  await page.goto(h.site);
  await showThread(page, threadId);
}

export async function showThread(page, threadId) {
  await page.getByRole('navigation', { name: 'Groups' }).locator(`button[data-row="${threadId}"]`).click();
  await page.locator(`section[data-thread="${threadId}"]`).getByRole('log').waitFor();
}

export const bubble = (page, messageId) => page.locator(`[data-message-id="${messageId}"]`);
