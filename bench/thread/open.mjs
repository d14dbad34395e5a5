// Opening a thread of 2,000 messages in Chromium, against rendering the same newest messages as
// plain text in the same page: first paint from the network and from the offline cache, and a
// scroll through the list; then the longest frame while new messages arrive at 10 a second.
// Usage: node bench/thread/open.mjs [rounds]   (default 5)
import { setTimeout as sleep } from 'node:timers/promises';
import { startPageHarness } from '../../e2e/lib/page.mjs';
import { insert, serviceClient, showThread } from '../../e2e/lib/thread-rows.mjs';
import { ids } from '../../e2e/lib/seeded.mjs';

const rounds = Number(process.argv[2] ?? 5);
const COUNT = 2000;
const SHOWN = 200;

const bodies = [
  (i) => `Message ${i}: the invoice for March is ready, shall I send it?`,
  (i) => `**Summary ${i}**\n\n- paid: 12 invoices\n- waiting: 3\n- overdue: \`INV-${i}\`\n\nSee [the report](https://example.com/r/${i}).`,
  (i) => `Thanks! ${i}`,
  (i) => `A longer note ${i}. ${'The books are tidy and the bank statement matches the ledger. '.repeat(6)}`,
  (i) => `| month | total |\n|---|---|\n| Jan | ${i} |\n| Feb | ${i + 1} |`,
];
const senders = [
  { sender_kind: 'human', sender_id: ids.owner },
  { sender_kind: 'agent', sender_id: ids.ada },
  { sender_kind: 'human', sender_id: ids.guest },
  { sender_kind: 'agent', sender_id: ids.bruno },
];

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

async function seedThread(db) {
  const [thread] = await insert(db, 'conversations', [{ family_id: ids.space, kind: 'group', title: 'Bench', created_by: ids.owner }]);
  await insert(db, 'conversation_members', [
    { conversation_id: thread.id, member_kind: 'human', member_id: ids.owner },
    { conversation_id: thread.id, member_kind: 'human', member_id: ids.guest },
  ]);
  const start = Date.now() - COUNT * 60_000;
  const rows = Array.from({ length: COUNT }, (_, i) => ({
    conversation_id: thread.id, kind: 'text', ...senders[Math.floor(i / 3) % senders.length],
    body: bodies[i % bodies.length](i), created_at: new Date(start + i * 60_000).toISOString(),
  }));
  for (let i = 0; i < rows.length; i += 500) await insert(db, 'messages', rows.slice(i, i + 500));
  const { data } = await db.from('messages').select('id').eq('conversation_id', thread.id).order('created_at', { ascending: false }).limit(1);
  return { threadId: thread.id, newestId: data[0].id };
}

// The frame's paint is over when a message posted from its animation callback arrives.
const afterPaintSource = `function afterPaint(done) {
  requestAnimationFrame(() => { const c = new MessageChannel(); c.port1.onmessage = () => done(); c.port2.postMessage(0); });
}`;

// Marks, in the page's own clock: when the list appears, when the newest message is in the
// document, and the frame after it is painted.
function marker(threadId, newestId) {
  return `(() => {
    ${afterPaintSource}
    window.afterPaint = afterPaint;
    const b = window.__bench = {};
    new MutationObserver(() => {
      if (!b.list && document.querySelector('section[data-thread="${threadId}"] [role="log"]')) b.list = performance.now();
      if (!b.newest && document.querySelector('[data-message-id="${newestId}"]')) {
        b.newest = performance.now();
        afterPaint(() => { b.painted = performance.now(); });
      }
    }).observe(document, { subtree: true, childList: true });
  })();`;
}

// The reference: the same rows as plain text, in the same page, painted.
async function plainRender(page, rows) {
  return page.evaluate(async (texts) => {
    const t0 = performance.now();
    const box = document.createElement('div');
    box.style.cssText = 'position:fixed;inset:0;overflow-y:auto;background:white;z-index:99';
    for (const text of texts) {
      const p = document.createElement('p');
      p.style.whiteSpace = 'pre-wrap';
      p.textContent = text;
      box.appendChild(p);
    }
    document.body.appendChild(box);
    box.scrollTop = box.scrollHeight;
    await new Promise((r) => window.afterPaint(r));
    const painted = performance.now() - t0;
    box.remove();
    return painted;
  }, rows);
}

async function plainFetchRender(page, h, threadId) {
  return page.evaluate(async ({ url, key, threadId, shown }) => {
    const t0 = performance.now();
    const session = JSON.parse(localStorage.getItem('vell.session'));
    const r = await fetch(`${url}/rest/v1/messages?select=*&conversation_id=eq.${threadId}&order=created_at.desc&limit=${shown}`,
      { headers: { apikey: key, authorization: `Bearer ${session.access_token}` } });
    const rows = (await r.json()).reverse();
    const box = document.createElement('div');
    box.style.cssText = 'position:fixed;inset:0;overflow-y:auto;background:white;z-index:99';
    for (const row of rows) {
      const p = document.createElement('p');
      p.style.whiteSpace = 'pre-wrap';
      p.textContent = row.body ?? '';
      box.appendChild(p);
    }
    document.body.appendChild(box);
    box.scrollTop = box.scrollHeight;
    await new Promise((res) => window.afterPaint(res));
    const painted = performance.now() - t0;
    box.remove();
    return painted;
  }, { url: h.backendUrl, key: h.keys.anon, threadId, shown: SHOWN });
}

// Scrolls a box from the bottom to the top a screen at a time, one frame per step.
const scrollThrough = (page, selector) => page.evaluate(async (selector) => {
  const box = selector ? document.querySelector(selector) : window.__plainBox;
  const t0 = performance.now();
  let longest = 0;
  let last = t0;
  box.scrollTop = box.scrollHeight;
  while (box.scrollTop > 0) {
    box.scrollTop -= box.clientHeight * 0.8;
    await new Promise((r) => requestAnimationFrame(r));
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
  }
  return { total: performance.now() - t0, longest };
}, selector);

async function plainScroll(page, rows) {
  await page.evaluate((texts) => {
    const box = document.createElement('div');
    box.style.cssText = 'position:fixed;inset:0;overflow-y:auto;background:white;z-index:99';
    for (const text of texts) {
      const p = document.createElement('p');
      p.style.whiteSpace = 'pre-wrap';
      p.textContent = text;
      box.appendChild(p);
    }
    document.body.appendChild(box);
    window.__plainBox = box;
  }, rows);
  const result = await scrollThrough(page, null);
  await page.evaluate(() => window.__plainBox.remove());
  return result;
}

// The newest thread opens by itself; any other is opened from the sidebar.
async function shown(page, threadId) {
  await page.getByRole('navigation', { name: 'Groups' }).waitFor();
  await page.waitForTimeout(200);
  if (!(await page.locator(`section[data-thread="${threadId}"]`).count())) await showThread(page, threadId);
}

async function open(page, h, threadId) {
  await page.goto(h.site);
  await shown(page, threadId);
}

async function main() {
  const h = await startPageHarness();
  await h.seed();
  const db = serviceClient(h);
  const { threadId, newestId } = await seedThread(db);
  const { data: newest } = await db.from('messages').select('body').eq('conversation_id', threadId).order('created_at', { ascending: false }).limit(SHOWN);
  const texts = newest.reverse().map((m) => m.body);
  const results = { network: [], networkPlain: [], cache: [], cachePlain: [], scroll: [], scrollPlain: [], scrollFrame: [] };

  for (let round = 0; round < rounds; round++) {
    const context = await h.newProfile({ viewport: { width: 1100, height: 800 } });
    await h.signedIn(context, 'owner@vell.test');
    await context.addInitScript(marker(threadId, newestId));
    const page = await context.newPage();
    // From the network: a fresh profile has no cache entry.
    await open(page, h, threadId);
    await page.waitForFunction(() => window.__bench.painted, null, { timeout: 30_000 });
    const net = await page.evaluate(() => window.__bench.painted - window.__bench.list);
    results.network.push(net);
    results.networkPlain.push(await plainFetchRender(page, h, threadId));
    await sleep(500);
    // From the cache: the same profile again, the entry now written.
    await page.reload();
    await shown(page, threadId);
    await page.waitForFunction(() => window.__bench.painted, null, { timeout: 30_000 });
    results.cache.push(await page.evaluate(() => window.__bench.painted - window.__bench.list));
    results.cachePlain.push(await plainRender(page, texts));
    // The network's answer replaces the cached copy: scroll once all of it is drawn.
    await page.waitForFunction((id) => document.querySelectorAll(`section[data-thread="${id}"] [data-message-id]`).length >= 200, threadId, { timeout: 30_000 });
    await sleep(300);
    const scrolled = await scrollThrough(page, `section[data-thread="${threadId}"] [role="log"]`);
    results.scroll.push(scrolled.total);
    results.scrollFrame.push(scrolled.longest);
    results.scrollPlain.push((await plainScroll(page, texts)).total);
    await context.close();
  }

  // New messages at 10 a second for 5 seconds, the list at the bottom: the longest frame.
  const context = await h.newProfile({ viewport: { width: 1100, height: 800 } });
  await h.signedIn(context, 'owner@vell.test');
  await context.addInitScript(marker(threadId, newestId));
  const page = await context.newPage();
  await open(page, h, threadId);
  await page.waitForFunction(() => window.__bench.painted, null, { timeout: 30_000 });
  await sleep(1500);
  await page.evaluate(() => {
    const f = window.__frames = { longest: 0, last: performance.now(), on: true, tasks: 0 };
    const tick = () => {
      const now = performance.now();
      f.longest = Math.max(f.longest, now - f.last);
      f.last = now;
      if (f.on) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    new PerformanceObserver((list) => { for (const e of list.getEntries()) f.tasks = Math.max(f.tasks, e.duration); }).observe({ type: 'longtask', buffered: false });
  });
  for (let i = 0; i < 50; i++) {
    const started = Date.now();
    await insert(db, 'messages', [{ conversation_id: threadId, sender_kind: 'agent', sender_id: ids.ada, kind: 'text', body: bodies[i % bodies.length](COUNT + i) }]);
    await sleep(Math.max(0, 100 - (Date.now() - started)));
  }
  await sleep(1000);
  const frames = await page.evaluate(() => { window.__frames.on = false; return window.__frames; });
  const arrived = await page.locator('[data-message-id]').count();
  await context.close();
  db.realtime.disconnect();
  await h.stop();

  const m = Object.fromEntries(Object.entries(results).map(([k, v]) => [k, median(v)]));
  const line = (name, mine, plain) => console.log(`${name}: thread ${mine.toFixed(1)} ms, plain text ${plain.toFixed(1)} ms, ratio ${(mine / plain).toFixed(2)} (goal ≤ 3)`);
  console.log(`thread of ${COUNT} messages, newest ${SHOWN} shown; ${rounds} rounds (medians)`);
  line('first paint from the network', m.network, m.networkPlain);
  line('first paint from the cache', m.cache, m.cachePlain);
  line('scroll through the list', m.scroll, m.scrollPlain);
  console.log(`longest scroll frame: ${m.scrollFrame.toFixed(1)} ms`);
  console.log(`10 messages a second for 5 s: longest frame ${frames.longest.toFixed(1)} ms, longest task ${frames.tasks.toFixed(1)} ms (goal < 50), ${arrived} messages in the list`);
}

await main();
