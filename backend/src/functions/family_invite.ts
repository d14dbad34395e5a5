// "family-invite": the invitation row (rights and plan checked by the database as the caller)
// and its mail, whose link carries the token under the query key `invitation`. Only the
// token's digest is stored.
import { createHash, randomBytes } from 'node:crypto';
import { deliver } from '../auth/outbox.ts';
import { runAs } from '../db.ts';
import { sendJson } from '../http.ts';
import { fromDatabase, objectBody, refuse, signedIn, uuidRule, type Call } from './answer.ts';

export async function familyInvite({ req, ctx, caller }: Call, res: import('node:http').ServerResponse) {
  signedIn(caller);
  const body = await objectBody(req);
  const family = body.family_id;
  const email = typeof body.email === 'string' ? body.email.trim().toLowerCase() : '';
  if (typeof family !== 'string' || !uuidRule.test(family)) throw refuse(400, 'family_id must be a space id');
  if (!email) throw refuse(400, 'email is missing');
  const whole = body.whole_family === true;
  const groups = body.conversation_ids;
  if (!whole && !(Array.isArray(groups) && groups.every((g) => typeof g === 'string' && uuidRule.test(g)))) {
    throw refuse(400, 'give whole_family true or conversation_ids');
  }
  const token = randomBytes(24).toString('base64url');
  const digest = createHash('sha256').update(token, 'utf8').digest('hex');
  const found = await runAs(ctx.pool, caller.role, caller.claims, async (db) => {
    const made = await db.query<{ id: string }>('select app.create_family_invitation($1, $2, $3, $4, $5) as id',
      [family, email, whole, whole ? [] : groups, digest]);
    const space = await db.query<{ name: string }>('select name from families where id = $1', [family]);
    return { id: made.rows[0].id, space: space.rows[0]?.name ?? 'a space' };
  }).catch((err) => { throw fromDatabase(err); });
  const link = new URL(ctx.config.invitation_link_base);
  link.searchParams.set('invitation', token);
  deliver(ctx.config.outbox_file, {
    channel: 'email', to: email, subject: `You are invited to ${found.space}`, link: link.toString(),
    text: `You are invited to ${found.space} on Vell. Open this link to join: ${link.toString()}`,
  });
  sendJson(res, 200, { id: found.id });
}
