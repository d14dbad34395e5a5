// Runs the page's thread data in Node with the real client, as a signed-in person, and prints
// what it shows: used where the page has no way yet to ask for it (a focus message, a caption).
// Input (JSON on the command line): {url, key, session, threadId, focusId?, send?: {files, caption, spaceId}}.
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { ThreadState } from '../../web/src/thread/ThreadState.ts';

const input = JSON.parse(process.argv[2]);
const fromWeb = createRequire(join(import.meta.dirname, '../../web/package.json'));
const fromBackend = createRequire(join(import.meta.dirname, '../../backend/package.json'));
const { createClient } = fromWeb('@supabase/supabase-js');
const client = createClient(input.url, input.key, {
  auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
  realtime: { transport: fromBackend('ws') },
});
await client.auth.setSession(input.session);
const state = new ThreadState(client);
await state.open(input.threadId, input.session.user.id, input.focusId ?? null);
if (input.send) {
  const files = input.send.files.map((f: { name: string; type: string; text: string }) => new File([f.text], f.name, { type: f.type }));
  await state.sendFiles(files, input.send.caption, input.send.spaceId);
}
const shown = state.getSnapshot().messages.map((m) => m.id);
state.close();
client.realtime.disconnect();
console.log(JSON.stringify({ shown }));
process.exit(0);
