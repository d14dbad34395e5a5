import { ids, startBackend } from '../../backend/test/harness.ts';
const backend = await startBackend('vell_probe_ins');
const writer = await backend.signIn('owner');
const now = () => performance.now();
const t: number[] = [];
for (let i = 0; i < 300; i++) {
  const s = now();
  const { error } = await writer.from('messages').insert({ conversation_id: ids.home, sender_kind: 'human', sender_id: ids.owner, kind: 'text', body: `p ${i}` });
  if (error) throw error;
  t.push(now() - s);
  await new Promise((r) => setTimeout(r, Number(process.env.GAP ?? 20)));
}
const last = t.slice(100).sort((a, b) => a - b);
console.log('insert p50', last[100].toFixed(2), 'p95', last[190].toFixed(2));
const r: number[] = [];
for (let i = 0; i < 300; i++) {
  const s = now();
  const { error } = await writer.from('messages').select('id').eq('conversation_id', ids.home).limit(1);
  if (error) throw error;
  r.push(now() - s);
  await new Promise((r) => setTimeout(r, Number(process.env.GAP ?? 20)));
}
const rl = r.slice(100).sort((a, b) => a - b);
console.log('read p50', rl[100].toFixed(2), 'p95', rl[190].toFixed(2));
await backend.stop();
process.exit(0);
