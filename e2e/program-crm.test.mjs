// CRM and Notion cards in the real program under Xvfb: the keys of this computer (the program's
// settings) reach the back end's CRM stand-in through the native CRM commands and a loopback
// Notion stand-in through `notion_page`; "Add to contacts" hands the card to the system, here a
// recording handler set as the session's default for vCards. A contact whose name is far longer
// than a file name may be still opens, under its first part.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { basename, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { crmAddress, crmIds, startCrmStandIn } from './lib/crm-stand-in.mjs';
import { launch, waitFor } from './lib/harness.mjs';
import { notionPage, startNotionStandIn } from './lib/notion-stand-in.mjs';
import { root } from './lib/page.mjs';
import { startProgramBackend } from './lib/program-backend.mjs';
import { insert, serviceClient } from './lib/thread-rows.mjs';
import { ids } from './lib/seeded.mjs';

const fromBackend = createRequire(join(root, 'backend/package.json'));
const longId = 'c2000000-0000-4000-8000-0000000000aa';
const longName = 'Maria Theresia Walburga Amalia Christina von Habsburg-Lothringen, Archduchess of Austria';

// The system's handler for vCard files: writes what it is given to a file.
function installVcardRecorder(home) {
  const opened = join(home, 'opened.txt');
  const script = join(home, 'record-file');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(script, 0o755);
  mkdirSync(join(home, '.local/share/applications'), { recursive: true });
  writeFileSync(join(home, '.local/share/applications/vell-test-contacts.desktop'),
    `[Desktop Entry]\nType=Application\nName=Contacts recorder\nExec=${script} %u\nMimeType=text/vcard;text/x-vcard;text/directory;\n`);
  mkdirSync(join(home, '.config'), { recursive: true });
  writeFileSync(join(home, '.config/mimeapps.list'),
    '[Default Applications]\ntext/vcard=vell-test-contacts.desktop\ntext/x-vcard=vell-test-contacts.desktop\ntext/directory=vell-test-contacts.desktop\n');
  return () => (existsSync(opened) ? readFileSync(opened, 'utf8').split('\n').filter(Boolean) : []);
}

// A contact added straight into the stand-in's database, as the CRM's own screens would.
async function addContact(env) {
  const secrets = JSON.parse(readFileSync(join(env.VELL_DATA_DIR ?? join(root, 'backend/.data'), 'secrets.json'), 'utf8'));
  const pg = fromBackend('pg');
  const client = new pg.Client({ host: '127.0.0.1', port: Number(env.VELL_DB_PORT ?? 54322), database: `${env.VELL_DB_NAME}_crm`, user: 'postgres', password: secrets.db_superuser_password });
  await client.connect();
  try {
    await client.query('insert into public.contacts (id, company_id, name, is_company, email) values ($1, $2, $3, false, $4)',
      [longId, crmIds.company, longName, 'maria@habsburg.test']);
  } finally {
    await client.end();
  }
}

// What the handler was given: a file address or the file's path, as the desktop chooses.
const given = (text) => (text.startsWith('file:') ? fileURLToPath(text) : text);

const card = (page, kind, text) => page.execute((kind, text) =>
  [...document.querySelectorAll(`[data-object-card="${kind}"]`)].some((c) => c.textContent.includes(text)), kind, text);
const press = (page, kind, heading, label) => page.execute((kind, heading, label) => {
  const found = [...document.querySelectorAll(`[data-object-card="${kind}"]`)].find((c) => c.textContent.includes(heading));
  [...found.querySelectorAll('a, button')].find((e) => e.textContent.trim() === label).click();
}, kind, heading, label);

describe('CRM cards in the program', () => {
  let backend, crm, notion, program, page, opened;

  before(async () => {
    backend = await startProgramBackend();
    crm = await startCrmStandIn(backend.env);
    await addContact(backend.env);
    notion = await startNotionStandIn('secret_notion_device');
    program = await launch({ env: { VELL_NOTION_API_URL: notion.url } });
    opened = installVcardRecorder(program.home);
    mkdirSync(join(program.home, '.config', 'vell'), { recursive: true });
    writeFileSync(join(program.home, '.config', 'vell', 'runner.json'), JSON.stringify({ providers: { ...crm.keys, notion: 'secret_notion_device' } }));
    page = await program.appWindow();
    await backend.signInProgram(page, 'owner@vell.test');
    await waitFor(() => page.execute((id) => !!document.querySelector(`nav[aria-label="Groups"] button[data-row="${id}"]`), ids.sales),
      { what: 'the Sales group in the sidebar', timeout: 30_000 });
  });

  after(async () => {
    await program?.stop();
    await crm?.stop();
    await backend?.stop();
    notion?.close();
  });

  test('a contact and a segment read through the native commands, and vCards handed to the system', async () => {
    const db = serviceClient({ backendUrl: backend.url, keys: backend.keys });
    await insert(db, 'messages', [{ conversation_id: ids.sales, sender_kind: 'agent', sender_id: ids.bruno, kind: 'text',
      body: `Jane ${crmAddress('contacts', crmIds.jane)}, in ${crmAddress('segments', crmIds.segment)}; and ${crmAddress('contacts', longId)}` }]);
    db.realtime.disconnect();
    await page.execute((id) => document.querySelector(`nav[aria-label="Groups"] button[data-row="${id}"]`).click(), ids.sales);
    await waitFor(() => card(page, 'tamo-contact', 'Buyer · Acme SA'), { what: 'Jane\'s card, read on this computer', timeout: 30_000 });
    await waitFor(() => card(page, 'tamo-segment', '1 contact in it'), { what: 'the segment\'s card' });
    assert.ok(await card(page, 'tamo-segment', 'Newsletter'));
    assert.ok(await card(page, 'tamo-contact', 'Worked by Olivia'));

    await press(page, 'tamo-contact', 'Jane Doe', 'Add to contacts');
    await waitFor(() => opened().length === 1, { what: 'the vCard at the system\'s handler' });
    const jane = given(opened()[0]);
    assert.equal(basename(jane), 'Jane-Doe.vcf');
    const url = `URL:${crmAddress('contacts', crmIds.jane)}`;
    assert.equal(readFileSync(jane, 'utf8'), [
      'BEGIN:VCARD', 'VERSION:3.0', 'N:Jane Doe;;;;', 'FN:Jane Doe', 'ORG:Acme SA', 'TITLE:Buyer', 'TEL;TYPE=VOICE:+32470000099',
      'EMAIL;TYPE=INTERNET:jane@acme.test', 'URL:https://www.linkedin.com/in/jane-doe', `${url.slice(0, 75)}\r\n ${url.slice(75)}`, 'END:VCARD', '',
    ].join('\r\n'));

    await waitFor(() => card(page, 'tamo-contact', longName), { what: 'the long-named contact\'s card' });
    await press(page, 'tamo-contact', longName, 'Add to contacts');
    await waitFor(() => opened().length === 2, { what: 'the long-named vCard at the system\'s handler' });
    const long = basename(given(opened()[1]));
    assert.equal(long, 'Maria-Theresia-Walburga-Amalia-Christina-von-Habsburg-Lothringen-Archduchess.vcf');
    assert.ok(long.length <= 80);
    // The card keeps the whole name, its line folded at 75 bytes.
    assert.ok(readFileSync(given(opened()[1]), 'utf8').includes('\r\nFN:Maria Theresia Walburga Amalia Christina von Habsburg-Lothringen\\, Archd\r\n uchess of Austria\r\n'));
  });

  test('the contact\'s sheet, read on this computer', async () => {
    await page.execute(() => [...document.querySelectorAll('[data-object-card="tamo-contact"] a')].find((a) => a.textContent === 'Jane Doe').click());
    await waitFor(() => page.execute(() => !!document.querySelector('[role="dialog"][aria-label="Jane Doe"] [data-contact-sheet]')
      && document.querySelector('[role="dialog"]').textContent.includes('Office chairs')), { what: 'Jane\'s sheet' });
    // The deal's amount reads as in Chromium, though the program runs under a POSIX locale.
    assert.ok(await page.execute(() => document.querySelector('[role="dialog"]').textContent.includes('€4,200.00')), 'the amount as in Chromium');
    await waitFor(() => page.execute(() => document.querySelector('[role="dialog"] [data-mentions-section]')?.textContent.includes('Messages that name it')),
      { what: 'the messages naming Jane under her sheet' });
    await page.screenshot('program-crm-sheet');
  });

  test('a Notion page read with the key of this computer, in its card and its sheet', async () => {
    const db = serviceClient({ backendUrl: backend.url, keys: backend.keys });
    const [message] = await insert(db, 'messages', [{ conversation_id: ids.sales, sender_kind: 'agent', sender_id: ids.bruno, kind: 'text', body: `The notes: ${notionPage}` }]);
    db.realtime.disconnect();
    await page.execute(() => document.querySelector('[role="dialog"] button[aria-label="Close"]')?.click());
    await waitFor(() => page.execute((id) => document.querySelector(`[data-message-id="${id}"] [data-object-card="notion"]`)?.textContent.includes('Quote notes for Acme'), message.id),
      { what: 'the Notion card, read on this computer', timeout: 20_000 });
    // The space holds no Notion key: only the program's own reader could have read it.
    assert.ok(notion.asked.some((line) => line.startsWith(`GET /pages/${notionPage.slice(-32)}`)), notion.asked.join('\n'));
    await page.execute((id) => document.querySelector(`[data-message-id="${id}"] [data-object-card="notion"] a`).click(), message.id);
    await waitFor(() => page.execute(() => document.querySelector('[role="dialog"] [data-notion-sheet]')?.textContent.includes('Delivery plan')), { what: 'the Notion sheet' });
    await page.screenshot('program-notion-sheet');
  });
});
