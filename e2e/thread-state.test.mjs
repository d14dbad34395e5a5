// The thread data with the real client against the local back end, for what the page has no
// control for yet: opening a thread at a message older than the newest 200, and files sent with
// a caption.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { root, startPageHarness } from './lib/page.mjs';
import { insert, serviceClient } from './lib/thread-rows.mjs';
import { ids } from './lib/seeded.mjs';

const tsx = join(root, 'backend/node_modules/.bin/tsx');
let h;
let db;
let session;
before(async () => {
  h = await startPageHarness({ buildPage: false });
  await h.seed();
  db = serviceClient(h);
  const owner = await h.userClient('owner@vell.test');
  session = (await owner.auth.getSession()).data.session;
});
after(async () => {
  db?.realtime.disconnect();
  await h?.stop();
});

const probe = (input) => JSON.parse(execFileSync(tsx, [join(root, 'e2e/lib/thread-state-probe.mts'), JSON.stringify({ url: h.backendUrl, key: h.keys.anon, session, ...input })],
  { encoding: 'utf8', cwd: join(root, 'web') }).trim().split('\n').at(-1));

test('a focus older than the newest 200 shows the 20 before it and up to 200 from it', async () => {
  const [thread] = await insert(db, 'conversations', [{ family_id: ids.space, kind: 'group', title: 'Long', created_by: ids.owner }]);
  const start = Date.now() - 500 * 60_000;
  const rows = await insert(db, 'messages', Array.from({ length: 500 }, (_, i) => ({ conversation_id: thread.id, sender_kind: 'human', sender_id: ids.owner,
    kind: 'text', body: `number ${i}`, created_at: new Date(start + i * 60_000).toISOString() })));
  const byTime = [...rows].sort((a, b) => a.created_at.localeCompare(b.created_at)).map((r) => r.id);
  const newest = probe({ threadId: thread.id });
  assert.deepEqual(newest.shown, byTime.slice(-200));
  const focus = byTime[100];
  const around = probe({ threadId: thread.id, focusId: focus });
  assert.deepEqual(around.shown, byTime.slice(80, 300));
  const recent = probe({ threadId: thread.id, focusId: byTime[450] });
  assert.deepEqual(recent.shown, byTime.slice(-200), 'a focus among the newest changes nothing');
});

test('three files with a caption give three messages, the caption on the first', async () => {
  probe({ threadId: ids.memberDirect, send: { spaceId: ids.space, caption: '  the March papers ', files: [
    { name: 'march.pdf', type: 'application/pdf', text: 'pdf' }, { name: 'scan.PNG', type: 'image/png', text: 'png' }, { name: 'notes', type: '', text: 'txt' },
  ] } });
  const { data } = await db.from('messages').select('kind,body,attachment_ids').eq('conversation_id', ids.memberDirect).in('kind', ['file', 'image']).order('created_at');
  assert.deepEqual(data.map((m) => [m.kind, m.body]), [['file', 'the March papers'], ['image', 'scan.PNG'], ['file', 'notes']]);
  const { data: files } = await db.from('attachments').select('object_path,mime_type').in('id', data.flatMap((m) => m.attachment_ids));
  assert.deepEqual(files.map((f) => f.object_path.split('.').at(-1)).sort(), ['bin', 'pdf', 'png']);
  assert.ok(files.some((f) => f.mime_type === 'application/octet-stream'));
});
