// A tag feed's cards in the real program under Xvfb, with the CRM keys of this computer: the
// members of the linked CRM groups read through the native commands, thirty at a time, and a
// cited contact filed into a group: refused by the CRM for a group its account may not change,
// done for the other, after which the contact shows among the members.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { crmAddress, crmIds, startCrmStandIn } from './lib/crm-stand-in.mjs';
import { launch, waitFor } from './lib/harness.mjs';
import { root } from './lib/page.mjs';
import { startProgramBackend } from './lib/program-backend.mjs';
import { ids } from './lib/seeded.mjs';

const fromBackend = createRequire(join(root, 'backend/package.json'));

const NEWSLETTER = crmAddress('segments', crmIds.segment);
const PARTNERS = crmAddress('segments', crmIds.partners);
const janeKey = `tamo/contact/${crmIds.jane}`;
const acmeKey = `tamo/contact/${crmIds.acme}`;
const PARTNER_COUNT = 35;

// Contacts put straight into the stand-in's database, as the CRM's own screens would, in the
// group its account may not change.
async function addPartners(env) {
  const secrets = JSON.parse(readFileSync(join(env.VELL_DATA_DIR ?? join(root, 'backend/.data'), 'secrets.json'), 'utf8'));
  const pg = fromBackend('pg');
  const client = new pg.Client({ host: '127.0.0.1', port: Number(env.VELL_DB_PORT ?? 54322), database: `${env.VELL_DB_NAME}_crm`, user: 'postgres', password: secrets.db_superuser_password });
  await client.connect();
  try {
    for (let i = 0; i < PARTNER_COUNT; i++) {
      const id = `c2000000-0000-4000-8000-${String(100 + i).padStart(12, '0')}`;
      await client.query('insert into public.contacts (id, company_id, name) values ($1, $2, $3)', [id, crmIds.company, `Partner ${i + 1}`]);
      await client.query('insert into crm.segment_members (company_id, segment_id, contact_id) values ($1, $2, $3)', [crmIds.company, PARTNERS.split('/').at(-1), id]);
    }
  } finally {
    await client.end();
  }
}
const shownKeys = (page) => page.execute(() => [...document.querySelectorAll('[data-testid="cards-view"] li[data-card-key]')].map((li) => li.dataset.cardKey));

// What one card entry of the cards view shows: its member mark and its buttons.
const entryOf = (page, key) => page.execute((key) => {
  const li = document.querySelector(`[data-testid="cards-view"] li[data-card-key="${key}"]`);
  if (!li) return null;
  return { member: li.dataset.member === 'true', text: li.textContent, buttons: [...li.querySelectorAll('button')].map((b) => b.textContent.trim()) };
}, key);
const pressIn = (page, key, label) => page.execute((key, label) => {
  const li = document.querySelector(`[data-testid="cards-view"] li[data-card-key="${key}"]`);
  [...li.querySelectorAll('button')].find((b) => b.textContent.trim() === label).click();
}, key, label);
const confirm = (page) => page.execute(() => [...document.querySelectorAll('[role="dialog"] button, [role="alertdialog"] button')]
  .find((b) => b.textContent.trim() === 'Add to the group').click());
const status = (page) => page.execute(() => document.querySelector('[data-testid="filing-status"]')?.textContent ?? '');

describe('filing from a tag feed\'s cards in the program', () => {
  let backend, crm, program, page;

  before(async () => {
    backend = await startProgramBackend();
    crm = await startCrmStandIn(backend.env);
    await addPartners(backend.env);
    const owner = await backend.userClient('owner@vell.test');
    const { error } = await owner.from('messages').insert({ conversation_id: ids.home, sender_kind: 'human', sender_id: ids.owner, kind: 'text',
      body: `Jane asked for the brochure: ${crmAddress('contacts', crmIds.jane)} #mailing #partners` });
    if (error) throw new Error(error.message);
    const { data: tags } = await owner.from('tags').select('id, slug').eq('family_id', ids.space).in('slug', ['mailing', 'partner']);
    const idOf = (slug) => tags.find((t) => t.slug === slug).id;
    for (const [slug, url] of [['mailing', NEWSLETTER], ['partner', PARTNERS]]) {
      const linked = await owner.rpc('set_tag_object', { p_family_id: ids.space, p_tag_id: idOf(slug), p_url: url });
      if (linked.error) throw new Error(linked.error.message);
    }
    program = await launch({ args: ['vell://tag/mailing,partner?view=cards'] });
    mkdirSync(join(program.home, '.config', 'vell'), { recursive: true });
    writeFileSync(join(program.home, '.config', 'vell', 'runner.json'), JSON.stringify({ providers: crm.keys }));
    page = await program.appWindow();
    await backend.signInProgram(page, 'owner@vell.test');
  });

  after(async () => {
    await program?.stop();
    await crm?.stop();
    await backend?.stop();
  });

  test('the linked groups\' members come first, read on this computer; the cited contact offers both groups', async () => {
    await waitFor(() => entryOf(page, acmeKey), { what: 'the member of the linked group', timeout: 30_000 });
    assert.deepEqual(await entryOf(page, acmeKey).then((e) => [e.member, e.text.includes('In the linked group')]), [true, true]);
    await waitFor(() => entryOf(page, janeKey).then((e) => e?.text.includes('Jane Doe')), { what: 'Jane\'s card, read through the native commands' });
    const jane = await entryOf(page, janeKey);
    assert.equal(jane.member, false);
    assert.deepEqual(jane.buttons.filter((b) => b.startsWith('File in')), ['File in Newsletter', 'File in Partners']);
    assert.ok(jane.buttons.includes('Cited in 1 message · latest'));
    assert.equal(await page.execute(() => !!document.querySelector('[data-testid="members-unread"]')), false);
    // Members first, thirty of the 36 at first; the cited contact after them.
    const keys = await shownKeys(page);
    assert.deepEqual([keys.length, keys[0], keys.at(-1)], [31, acmeKey, janeKey]);
    await page.screenshot('program-tag-cards');
    await page.execute(() => [...document.querySelectorAll('[data-testid="cards-view"] button')].find((b) => b.textContent.trim() === '6 more in the group')
      .scrollIntoView({ block: 'center' }));
    await page.screenshot('program-tag-cards-more');
    await page.execute(() => [...document.querySelectorAll('[data-testid="cards-view"] button')].find((b) => b.textContent.trim() === '6 more in the group').click());
    await waitFor(async () => (await shownKeys(page)).length === 37, { what: 'every member' });
    assert.equal((await shownKeys(page)).at(-1), janeKey);
    assert.equal(await page.execute(() => [...document.querySelectorAll('[data-testid="cards-view"] button')].some((b) => /more in the group/.test(b.textContent))), false);
  });

  test('filing into a group the CRM keeps from its account is refused, into the other done', async () => {
    await pressIn(page, janeKey, 'File in Partners');
    await waitFor(() => page.execute(() => document.querySelector('[role="dialog"], [role="alertdialog"]')?.textContent ?? null), { what: 'the confirmation' });
    assert.match(await page.execute(() => document.querySelector('[role="dialog"], [role="alertdialog"]').textContent),
      /Add this contact to the group Partners in Tamo\? Tamo checks that you may change the group\./);
    await confirm(page);
    await waitFor(async () => (await status(page)) === 'Tamo refused: you may not change the group Partners.', { what: 'the refusal', timeout: 20_000 });
    assert.equal((await entryOf(page, janeKey)).member, false);

    await pressIn(page, janeKey, 'File in Newsletter');
    await waitFor(() => page.execute(() => !!document.querySelector('[role="dialog"], [role="alertdialog"]')), { what: 'the confirmation' });
    await confirm(page);
    await waitFor(async () => (await status(page)) === 'Added to Newsletter.', { what: 'the filing', timeout: 20_000 });
    // The group is read again: Jane is a member now, with her citation, and nothing to file.
    await waitFor(() => entryOf(page, janeKey).then((e) => e?.member), { what: 'Jane among the members', timeout: 20_000 });
    const jane = await entryOf(page, janeKey);
    assert.deepEqual(jane.buttons.filter((b) => b.startsWith('File in')), []);
    assert.ok(jane.buttons.includes('Cited in 1 message · latest'));
    assert.equal(jane.text.includes('In the linked group'), false, 'a member with a citation shows the citation');
    // Their cards read them again: the group counts her, her card names the group.
    await waitFor(() => page.execute(() => [...document.querySelectorAll('[data-testid="linked-objects"] [data-object-card="tamo-segment"]')]
      .some((c) => c.textContent.includes('Newsletter') && c.textContent.includes('2 contacts in it'))), { what: 'the group\'s card read again' });
    await waitFor(() => entryOf(page, janeKey).then((e) => /lead.*Newsletter|Newsletter.*lead/.test(e.text)), { what: 'Jane\'s card read again' });
    await page.screenshot('program-tag-cards-filed');
  });
});
