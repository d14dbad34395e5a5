// What one outsider's attacks cost everyone else, with the default limits, in one run: a
// member's thread read and a member's realtime join, each timed alone and again while the
// outsider (1) runs 30 slow pattern filters over their own large messages, (2) floods one
// socket with 3,000 joins; and (3) how many sign-in codes one client can try in 5 seconds.
// Prints each pair of medians and their ratio (under attack / alone).
// Usage: node --import tsx bench/outsider-load.ts   (needs the database cluster running)
import WebSocket from 'ws';
import { ids, startBackend } from '../test/harness.ts';

const b = await startBackend('vell_bench_outsiders');
const member = await b.signIn('member');
const outsider = await b.signIn('outsider');
const tokenOf = async (c: typeof member) => (await c.auth.getSession()).data.session!.access_token;
const [memberToken, outsiderToken] = [await tokenOf(member), await tokenOf(outsider)];
const median = (xs: number[]) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const timed = async (work: () => Promise<unknown>) => { const t = performance.now(); await work(); return performance.now() - t; };
const report = (name: string, alone: number, attacked: number) =>
  console.log(`${name}: alone ${alone.toFixed(1)} ms, under attack ${attacked.toFixed(1)} ms, ratio ${(attacked / alone).toFixed(2)}`);

const read = () => fetch(`${b.url}/rest/v1/messages?select=id&conversation_id=eq.${ids.projects}`,
  { headers: { apikey: b.anon, Authorization: `Bearer ${memberToken}` } }).then((r) => r.arrayBuffer());
const reads = async (n: number) => { const out: number[] = []; for (let i = 0; i < n; i++) out.push(await timed(read)); return median(out); };

// (1) Slow filters over the outsider's own 3 MB messages.
const big = 'a'.repeat(3_000_000);
for (let i = 0; i < 24; i++) {
  await b.admin().from('messages').insert({ conversation_id: ids.elsewhereHome, sender_kind: 'system', kind: 'text', body: big + i });
}
const aloneRead = await reads(15);
const slow = () => fetch(`${b.url}/rest/v1/messages?select=id&or=(body.ilike.*a*a*z*,transcript.ilike.*a*z*)`,
  { headers: { apikey: b.anon, Authorization: `Bearer ${outsiderToken}` } }).then((r) => r.arrayBuffer());
const attack = Promise.all(Array.from({ length: 30 }, slow));
await new Promise((r) => setTimeout(r, 100));
const attackedRead = await reads(15);
await attack;
report('member read during 30 slow filters', aloneRead, attackedRead);

// (2) 3,000 joins on one socket, against another person's single join.
async function socket(token: string) {
  const ws = new WebSocket(`${b.url.replace('http', 'ws')}/realtime/v1/websocket?apikey=${b.anon}&vsn=2.0.0`);
  const waiting = new Map<string, () => void>();
  ws.on('message', (d) => { const [, ref, , event] = JSON.parse(d.toString()); if (event === 'phx_reply') waiting.get(ref)?.(); });
  await new Promise((r) => ws.once('open', r));
  let n = 0;
  const join = () => new Promise<void>((resolve) => {
    const ref = String(++n);
    waiting.set(ref, resolve);
    ws.send(JSON.stringify([ref, ref, `realtime:t${ref}`, 'phx_join',
      { config: { postgres_changes: [{ event: '*', schema: 'public', table: 'messages' }] }, access_token: token }]));
  });
  return { ws, join };
}
const joins = async (n: number) => {
  const s = await socket(memberToken);
  const out: number[] = [];
  for (let i = 0; i < n; i++) out.push(await timed(s.join));
  s.ws.close();
  return median(out);
};
const aloneJoin = await joins(10);
const flood = await socket(outsiderToken);
const flooding = Promise.all(Array.from({ length: 3000 }, flood.join));
const attackedJoin = await joins(10);
await flooding;
flood.ws.close();
report('member join during 3,000 joins', aloneJoin, attackedJoin);

// (3) Guessing sign-in codes from one client for 5 seconds.
await b.client().auth.signInWithOtp({ email: 'target@vell.test' });
let tried = 0, refused = 0;
for (const end = Date.now() + 5000; Date.now() < end;) {
  const r = await b.client().auth.verifyOtp({ email: 'target@vell.test', token: String(tried).padStart(6, '0'), type: 'email' });
  if (r.error?.status === 429) refused++; else tried++;
}
console.log(`sign-in guesses in 5 s from one client: ${tried} checked, ${refused} refused with 429`);
await b.stop();
