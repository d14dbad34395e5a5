// Notion and CRM cards and sheets on the real page in Chromium against the local back end: the
// CRM through the back end's relay to its CRM stand-in (signed in on the stand-in's own page),
// Notion pages through the back end's "notion-page" function to a loopback Notion stand-in. The
// contact's card hands its vCard over as a download, and the sheets list the messages naming it.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { crmAddress, crmIds, restartPageGateway, startCrmStandIn } from './lib/crm-stand-in.mjs';
import { notionPage, startNotionStandIn } from './lib/notion-stand-in.mjs';
import { startPageHarness } from './lib/page.mjs';
import { bubble, insert, openThread, serviceClient } from './lib/thread-rows.mjs';
import { ids } from './lib/seeded.mjs';

const notionKey = 'secret_notion_e2e';
const jane = crmAddress('contacts', crmIds.jane);
const invoice = crmAddress('sales', crmIds.invoice);
const segment = crmAddress('segments', crmIds.segment);
const deal = crmAddress('deals', crmIds.deal);
const unreadable = 'https://www.notion.so/Elsewhere-99999999999999999999999999999999';

let h;
let db;
let crm;
let notion;

before(async () => {
  notion = await startNotionStandIn(notionKey);
  h = await startPageHarness();
  crm = await startCrmStandIn(h.env);
  await restartPageGateway(h, { ...crm.gatewayEnv(), VELL_NOTION_API_URL: notion.url });
  db = serviceClient(h);
  const owner = await h.userClient('owner@vell.test');
  const { error } = await owner.rpc('set_family_connector_key', { p_family_id: ids.space, p_connector: 'notion', p_key: notionKey });
  if (error) throw new Error(error.message);
  // Three equal notes by the CRM's own account (each subject starting with its name in
  // brackets): the sheet shows them once, counted, without the name.
  for (let i = 0; i < 3; i++) {
    await crm.rpc('log_activity', { p_company_id: crmIds.company, p_contact_id: crmIds.jane, p_kind: 'note', p_subject: '[CRM@vell.test] Called back about the chairs',
      p_body: null, p_link: null, p_payload: null, p_source: 'e2e', p_source_ref: `e2e-note-${i}` });
  }
});
after(async () => {
  db?.realtime.disconnect();
  await crm?.stop();
  await h?.stop();
  notion?.close();
});

async function threadTab(width = 1200) {
  const context = await h.newProfile({ viewport: { width, height: 1000 }, acceptDownloads: true });
  await h.signedIn(context, 'owner@vell.test');
  const tab = await context.newPage();
  await openThread(tab, h, ids.sales);
  return { context, tab };
}

test('without the relay the CRM cards say where their details show, and Connect opens the connectors', async () => {
  const [message] = await insert(db, 'messages', [{ conversation_id: ids.sales, sender_kind: 'agent', sender_id: ids.bruno, kind: 'text', body: `The deal: ${deal}` }]);
  const { context, tab } = await threadTab();
  const card = bubble(tab, message.id).locator('[data-object-card="tamo-fallback"]');
  await card.getByText('Tamo is not connected on this device.').waitFor();
  assert.equal(await card.getByRole('link').first().innerText(), 'Deal');
  assert.equal(await card.getByRole('link').first().getAttribute('title'), 'Open in Tamo');
  await card.getByRole('button', { name: 'Connect' }).click();
  await tab.getByTestId('settings-screen').waitFor();
  await tab.locator('[data-connector="tamo"]').waitFor();
  await context.close();
});

test('a contact, a document and a segment through the relay: cards, the vCard download, sheets and the messages naming them', async () => {
  await crm.connectRelay(await h.userClient('owner@vell.test'));
  const [people, rest] = await insert(db, 'messages', [
    { conversation_id: ids.sales, sender_kind: 'agent', sender_id: ids.bruno, kind: 'text', body: `Jane ${jane} has the invoice ${invoice}.` },
    { conversation_id: ids.sales, sender_kind: 'agent', sender_id: ids.bruno, kind: 'text', body: `In ${segment}, and the deal ${deal}` },
  ]);
  const { context, tab } = await threadTab();

  const contact = bubble(tab, people.id).locator('[data-object-card="tamo-contact"]');
  await contact.waitFor();
  assert.equal(await contact.getByRole('link', { name: 'Jane Doe' }).getAttribute('title'), 'Open here');
  await contact.getByText('Buyer · Acme SA').waitFor();
  await contact.getByText('Worked by Olivia · Last activity today').waitFor();
  assert.equal(await contact.getByRole('link', { name: 'jane@acme.test' }).getAttribute('href'), 'mailto:jane@acme.test');
  assert.equal(await contact.getByRole('link', { name: '+32470000099' }).getAttribute('href'), 'tel:+32470000099');
  const add = contact.getByRole('button', { name: 'Add to contacts' });
  assert.equal(await add.getAttribute('title'), "Hand Jane Doe's card to your address book, as a .vcf file");

  // The download's bytes: CR LF lines, the CRM address folded at 75 bytes.
  const [download] = await Promise.all([tab.waitForEvent('download'), add.click()]);
  assert.equal(download.suggestedFilename(), 'Jane-Doe.vcf');
  const url = `URL:${jane}`;
  assert.equal(readFileSync(await download.path(), 'utf8'), [
    'BEGIN:VCARD', 'VERSION:3.0', 'N:Jane Doe;;;;', 'FN:Jane Doe', 'ORG:Acme SA', 'TITLE:Buyer', 'TEL;TYPE=VOICE:+32470000099',
    'EMAIL;TYPE=INTERNET:jane@acme.test', 'URL:https://www.linkedin.com/in/jane-doe', `${url.slice(0, 75)}\r\n ${url.slice(75)}`, 'END:VCARD', '',
  ].join('\r\n'));

  const invoiceCard = bubble(tab, people.id).locator('[data-object-card="tamo-document"]');
  await invoiceCard.waitFor();
  assert.deepEqual(await invoiceCard.locator('span.rounded-full').allInnerTexts(), ['2026-12-01', '€1,210.00', 'VAT €210.00', 'Paid']);
  await invoiceCard.getByText('INV-2026-001').waitFor();
  await invoiceCard.getByLabel('Attachment').waitFor();
  // Deals always show the fallback; segments are not read through the relay.
  const fallbacks = bubble(tab, rest.id).locator('[data-object-card="tamo-fallback"]');
  await fallbacks.nth(1).waitFor();
  assert.deepEqual(await fallbacks.getByRole('link').allInnerTexts(), ['Segment', 'Deal']);
  await bubble(tab, people.id).scrollIntoViewIfNeeded();
  await h.screenshot(tab, 'crm-cards');

  // The contact's sheet, its three equal notes folded, then a message naming Jane opens its thread there.
  await contact.getByRole('link', { name: 'Jane Doe' }).click();
  const sheet = tab.getByRole('dialog', { name: 'Jane Doe' });
  await sheet.getByRole('heading', { name: 'Details' }).waitFor();
  await sheet.getByRole('heading', { name: 'Open deals' }).waitFor();
  await sheet.getByText('Office chairs').waitFor();
  await sheet.getByText('€4,200.00').waitFor();
  const notes = sheet.locator('[data-activity]');
  await notes.first().waitFor();
  assert.equal(await notes.count(), 1);
  await notes.getByText('× 3').waitFor();
  await notes.getByText('Called back about the chairs', { exact: true }).waitFor();
  const named = sheet.locator('[data-mentions-section]');
  await named.getByRole('heading', { name: 'Messages that name it' }).waitFor();
  await named.locator(`[data-hit="${ids.quoteAsked}"]`).waitFor();
  assert.ok(await named.locator(`[data-hit="${people.id}"]`).count() === 1);
  await h.screenshot(tab, 'crm-contact-sheet');
  await named.locator(`[data-hit="${ids.quoteAsked}"]`).click();
  await sheet.waitFor({ state: 'detached' });
  await bubble(tab, ids.quoteAsked).waitFor();

  // The document's sheet shows the relay's PDF from a local address, released when it closes.
  await invoiceCard.getByRole('link').first().click();
  const paper = tab.getByRole('dialog', { name: 'Jane Doe' });
  const frame = paper.locator('iframe');
  await frame.waitFor();
  const pdf = await frame.getAttribute('src');
  assert.match(pdf, /^blob:/);
  assert.equal(await tab.evaluate((u) => fetch(u).then((r) => r.headers.get('content-type')), pdf), 'application/pdf');
  await paper.getByText('Paid', { exact: true }).waitFor();
  await paper.locator('[data-mentions-section]').waitFor();
  await h.screenshot(tab, 'crm-document-sheet');
  await tab.keyboard.press('Escape');
  await paper.waitFor({ state: 'detached' });
  assert.equal(await tab.evaluate((u) => fetch(u).then(() => 'read', () => 'released'), pdf), 'released');

  // At night, from the keyboard: Enter on the card opens its sheet, Escape gives the focus back.
  await tab.emulateMedia({ colorScheme: 'dark' });
  await bubble(tab, people.id).scrollIntoViewIfNeeded();
  await h.screenshot(tab, 'crm-cards-night');
  const heading = contact.getByRole('link', { name: 'Jane Doe' });
  await heading.focus();
  await tab.keyboard.press('Enter');
  await sheet.getByRole('heading', { name: 'Latest activities' }).waitFor();
  await h.screenshot(tab, 'crm-contact-sheet-night');
  await tab.keyboard.press('Escape');
  await sheet.waitFor({ state: 'detached' });
  assert.equal(await heading.evaluate((link) => link === document.activeElement), true);

  // A refused read of the mentions says so, never passing for "nothing names it"; Retry reads again.
  await tab.emulateMedia({ colorScheme: 'light' });
  await h.fault(tab, '/rest/v1/rpc/mentions_of', { status: 503 });
  await heading.click();
  const failed = sheet.locator('[data-mentions-section]');
  await failed.getByRole('alert').getByText('The messages that name it could not be read.').waitFor();
  assert.equal(await failed.locator('[data-hit]').count(), 0);
  await h.screenshot(tab, 'crm-mentions-failed');
  await tab.unrouteAll();
  await failed.getByRole('button', { name: 'Retry' }).click();
  await failed.locator(`[data-hit="${ids.quoteAsked}"]`).waitFor();
  assert.equal(await failed.getByRole('alert').count(), 0);
  await context.close();
});

test('a Notion card and sheet through the back end, and the fallback for a page it cannot read', async () => {
  const [message] = await insert(db, 'messages', [
    { conversation_id: ids.sales, sender_kind: 'agent', sender_id: ids.bruno, kind: 'text', body: `Notes: ${notionPage} and ${unreadable} too.` },
  ]);
  const { context, tab } = await threadTab();
  const card = bubble(tab, message.id).locator('[data-object-card="notion"]');
  await card.waitFor();
  await card.getByText('Sales notes').waitFor();
  assert.deepEqual(await card.locator('span.rounded-full').allInnerTexts(), ['In progress', 'Olivia', '2027-01-10']);
  assert.equal(await card.locator('span.rounded-full').first().getAttribute('title'), 'Stage');
  const excerpt = await card.locator('p').textContent();
  assert.ok(excerpt.startsWith('What Jane asked\nThe customer wants'), excerpt);
  assert.ok(excerpt.endsWith('…') && excerpt.length === 280, `${excerpt.length}`);
  const fallback = bubble(tab, message.id).locator('[data-object-card="notion-fallback"]');
  await fallback.getByText('It opens in Notion.').waitFor();
  assert.equal(await fallback.getByRole('link').innerText(), 'Notion page');
  // The stand-in has no such page: its refusal shows as the fallback, not as an empty page.
  assert.ok(notion.asked.includes('GET /pages/99999999999999999999999999999999'), notion.asked.join('\n'));

  await card.scrollIntoViewIfNeeded();
  await h.screenshot(tab, 'notion-card');
  await card.getByRole('link', { name: 'Quote notes for Acme' }).click();
  const sheet = tab.getByRole('dialog', { name: 'Quote notes for Acme' });
  await sheet.locator('article').getByRole('heading', { name: 'Quote notes for Acme' }).waitFor();
  await sheet.getByRole('heading', { name: 'Related · 1' }).waitFor();
  await sheet.getByRole('button', { name: /Delivery plan/ }).getByText('Done').waitFor();
  await sheet.getByText('Send the quote').waitFor();
  await sheet.getByText('chairs, office').waitFor();
  await h.screenshot(tab, 'notion-sheet');
  await tab.keyboard.press('Escape');
  await sheet.waitFor({ state: 'detached' });
  await context.close();
});
