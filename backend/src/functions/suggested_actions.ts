// "generate-suggested-actions": this back end has no model to write suggestions with, so it
// answers the thread's active suggestions as stored, read as the caller.
import type { ServerResponse } from 'node:http';
import { runAs } from '../db.ts';
import { sendJson } from '../http.ts';
import { fromDatabase, objectBody, refuse, signedIn, uuidRule, type Call } from './answer.ts';

export async function generateSuggestedActions({ req, ctx, caller }: Call, res: ServerResponse) {
  signedIn(caller);
  const body = await objectBody(req);
  const conv = body.conversation_id;
  if (typeof conv !== 'string' || !uuidRule.test(conv)) throw refuse(400, 'conversation_id must be a thread id');
  const actions = await runAs(ctx.pool, caller.role, caller.claims, async (db) => {
    const seen = await db.query('select 1 from conversations where id = $1', [conv]);
    if (seen.rowCount === 0) throw refuse(404, 'no such thread');
    // Rows as the data API writes them (times with "+00:00").
    const rows = await db.query<{ actions: unknown[] }>(
      `select coalesce(jsonb_agg(to_jsonb(s) order by s.generated_at desc), '[]') as actions
       from suggested_actions s where s.conversation_id = $1 and s.status = 'active'`, [conv]);
    return rows.rows[0].actions;
  }).catch((err) => { throw err instanceof Error && 'status' in err ? err : fromDatabase(err); });
  sendJson(res, 200, { actions });
}
