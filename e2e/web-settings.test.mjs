// The settings screen in headless Chromium against a local back end of its own: tabs by role,
// the account form, the display style, the phone card, account deletion, invitations and the
// People tab, with the back end's own answers and refusals.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startPageHarness } from './lib/page.mjs';
import { ids } from './lib/seeded.mjs';

const ownerTabs = ['Account', 'Agents', 'Access', 'Rules', 'People', 'Groups', 'Supervision', 'Models', 'Connectors', 'Devices'];

describe('the settings screen', () => {
  let h;
  let origin;
  let service;

  before(async () => {
    h = await startPageHarness();
    origin = new URL(h.site).origin;
    service = h.serviceClient();
  });
  after(() => h?.stop());

  // A page signed in as `address`, opened on the settings route of `tab`.
  async function settingsAs(address, tab = '', { viewport = { width: 1200, height: 860 } } = {}) {
    const context = await h.newProfile({ viewport });
    await h.signedIn(context, address);
    const page = await context.newPage();
    await page.goto(`${origin}/settings${tab ? `/${tab}` : ''}`);
    await page.getByTestId('settings-screen').waitFor();
    return { context, page };
  }

  const tabNames = (page) => page.getByRole('tab').allTextContents();
  const selectedTab = (page) => page.locator('[role="tab"][aria-selected="true"]').textContent();
  const outbox = async (to) => {
    const r = await fetch(`${h.backendUrl}/auth/v1/outbox?to=${encodeURIComponent(to)}`,
      { headers: { apikey: h.keys.service, authorization: `Bearer ${h.keys.service}` } });
    return r.json();
  };

  describe('tabs by role', () => {
    test('the owner sees every tab, an administrator three, a member only Account', async () => {
      for (const [address, tabs] of [
        ['owner@vell.test', ownerTabs],
        ['admin@vell.test', ['Account', 'Agents', 'People']],
        ['member@vell.test', ['Account']],
      ]) {
        const { context, page } = await settingsAs(address);
        await page.getByRole('tab', { name: tabs.at(-1) }).waitFor();
        await page.waitForLoadState('networkidle');
        assert.deepEqual(await tabNames(page), tabs, address);
        assert.equal(await selectedTab(page), 'Account');
        await context.close();
      }
    });

    test('the lists of the owner\'s tabs are read for the owner only', async () => {
      const ownerOnly = ['runtimes', 'runners', 'agent_memories', 'devices', 'agent_grants', 'agent_watches'];
      for (const [address, expected] of [['member@vell.test', []], ['admin@vell.test', []], ['owner@vell.test', ownerOnly]]) {
        const context = await h.newProfile();
        await h.signedIn(context, address);
        const page = await context.newPage();
        await page.goto(origin);
        await page.waitForLoadState('networkidle');
        // Only what the settings read once they open counts: the shell has its own reads.
        const read = new Set();
        page.on('request', (r) => {
          const table = new URL(r.url()).pathname.match(/^\/rest\/v1\/(\w+)$/)?.[1];
          if (table && ownerOnly.includes(table)) read.add(table);
        });
        await page.evaluate(() => window.dispatchEvent(new CustomEvent('vell:menu', { detail: 'settings' })));
        await page.getByTestId('settings-screen').waitFor();
        // The account is read beside the owner's lists: once it shows, the lists have been asked for.
        await page.waitForFunction(() => document.querySelector('input[autocomplete="given-name"]:not([disabled])'));
        for (let i = 0; i < 50 && read.size < expected.length; i++) await page.waitForTimeout(100);
        await page.waitForTimeout(500);
        assert.deepEqual([...read].sort(), [...expected].sort(), address);
        await context.close();
      }
    });

    test('a member asking for Supervision gets Account; an administrator asking for Agents gets Agents', async () => {
      const member = await settingsAs('member@vell.test', 'supervision');
      await member.page.waitForLoadState('networkidle');
      assert.equal(await selectedTab(member.page), 'Account');
      assert.equal(await member.page.locator('[data-testid="settings-screen"] main > header h2').textContent(), 'Account');
      await member.context.close();

      const admin = await settingsAs('admin@vell.test', 'agents');
      await admin.page.getByRole('tab', { name: 'Agents', selected: true }).waitFor();
      await admin.page.waitForLoadState('networkidle');
      assert.equal(await selectedTab(admin.page), 'Agents');
      assert.equal(new URL(admin.page.url()).pathname, '/settings/agents');
      await admin.context.close();
    });

    test('arrow keys move between the tabs, and Escape closes the screen', async () => {
      const { context, page } = await settingsAs('owner@vell.test');
      await page.getByRole('tab', { name: 'Account' }).focus();
      await page.keyboard.press('ArrowDown');
      await page.getByRole('tab', { name: 'Agents', selected: true }).waitFor();
      assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Agents');
      await page.keyboard.press('Escape');
      await page.getByTestId('settings-screen').waitFor({ state: 'detached' });
      assert.equal(new URL(page.url()).pathname, '/');
      await context.close();
    });
  });

  describe('the account', () => {
    test('Save only for a change, "Saved.", and a refusal keeps what was typed', async () => {
      const { context, page } = await settingsAs('member@vell.test');
      const first = page.getByLabel('First name');
      const save = page.getByRole('button', { name: 'Save', exact: true });
      await page.waitForFunction(() => document.querySelector('input[autocomplete="given-name"]')?.value === 'Mia');
      assert.equal(await save.isDisabled(), true);
      await first.fill('  Mia ');
      assert.equal(await save.isDisabled(), true, 'names are compared trimmed');
      await first.fill('Mira ');
      await save.click();
      await page.getByRole('status').getByText('Saved.').waitFor();
      const mine = await h.userClient('member@vell.test');
      const { data } = await mine.from('accounts').select('first_name, last_name, notifications').eq('id', ids.member).single();
      assert.deepEqual(data, { first_name: 'Mira', last_name: 'Member', notifications: true });

      await h.fault(page, '/rest/v1/accounts', { status: 400, body: { code: '23514', message: 'the name is too long' } });
      await first.fill('Miranda');
      await page.getByRole('switch', { name: 'Notifications' }).click();
      await save.click();
      await page.getByRole('alert').getByText('the name is too long').waitFor();
      assert.equal(await first.inputValue(), 'Miranda');
      assert.equal(await page.getByRole('switch', { name: 'Notifications' }).getAttribute('aria-checked'), 'false');
      await mine.from('accounts').update({ first_name: 'Mia' }).eq('id', ids.member);
      await context.close();
    });

    test('the style follows the account and survives a reload, and a failed read keeps it', async () => {
      const { context, page } = await settingsAs('guest@vell.test');
      const html = () => page.evaluate(() => Object.fromEntries([...document.documentElement.attributes].filter((a) => a.name.startsWith('data-')).map((a) => [a.name, a.value])));
      // A style picked while a name is being typed leaves the typing alone.
      await page.waitForFunction(() => document.querySelector('input[autocomplete="given-name"]')?.value === 'Gus');
      await page.getByLabel('First name').fill('Gustav');
      await page.getByRole('radiogroup', { name: 'Appearance' }).getByRole('radio', { name: /Night/ }).click();
      await page.getByRole('radiogroup', { name: 'Colours' }).getByRole('radio', { name: /Gold/ }).click();
      await page.getByRole('radiogroup', { name: 'Message font' }).getByRole('radio', { name: /System/ }).click();
      assert.deepEqual(await html(), { 'data-font': 'system', 'data-palette': 'gold', 'data-text': 'system', 'data-size': 'normal', 'data-leading': 'normal', 'data-theme': 'night' });
      assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(12, 11, 16)');
      const mine = await h.userClient('guest@vell.test');
      const stored = async () => (await mine.from('accounts').select('style').eq('id', ids.guest).single()).data.style;
      for (let i = 0; i < 50 && (await stored())?.text !== 'system'; i++) await new Promise((r) => setTimeout(r, 100));
      assert.deepEqual(await stored(), { font: 'system', text: 'system', theme: 'night', palette: 'gold' });
      assert.equal(await page.getByLabel('First name').inputValue(), 'Gustav');
      await h.screenshot(page, 'settings-account-night-gold');

      await page.reload();
      await page.getByTestId('settings-screen').waitFor();
      assert.equal((await html())['data-theme'], 'night');

      // Offline for the account read: the style this device has stays.
      await mine.from('accounts').update({ style: { theme: 'day' } }).eq('id', ids.guest);
      await h.fault(page, '/rest/v1/accounts', { abort: true });
      await page.reload();
      await page.getByTestId('settings-screen').waitFor();
      await page.waitForLoadState('networkidle');
      assert.equal((await html())['data-theme'], 'night');
      assert.equal(await page.evaluate(() => localStorage.getItem('vell_style')), '{"font":"system","text":"system","theme":"night","palette":"gold"}');

      // Back online: the account's style is taken; a style of all defaults is stored as nothing.
      await page.unrouteAll();
      await page.reload();
      await page.waitForFunction(() => document.documentElement.getAttribute('data-theme') === 'day');
      await page.getByRole('radiogroup', { name: 'Appearance' }).getByRole('radio', { name: /^System/ }).click();
      await page.waitForFunction(() => localStorage.getItem('vell_style') === '{}');
      for (let i = 0; i < 50 && (await stored()) !== null; i++) await new Promise((r) => setTimeout(r, 100));
      assert.equal(await stored(), null);
      await context.close();
    });

    test('the phone card changes the number through the code sent to it', async () => {
      const { context, page } = await settingsAs('owner@vell.test');
      const card = page.locator('section', { has: page.getByRole('heading', { name: 'Phone', exact: true }) });
      await card.getByText('+32470000001').waitFor();
      await card.getByRole('button', { name: 'Country calling code' }).click();
      await card.getByRole('option', { name: /Belgi/ }).click();
      await card.getByRole('textbox').fill('470 00 00 09');
      await card.getByRole('button', { name: 'Change' }).click();
      const code = card.getByRole('textbox', { name: 'Code received by e-mail' });
      await code.waitFor();
      assert.equal(await code.getAttribute('placeholder'), 'Code sent by text message to +32470000009');
      await code.fill('000000');
      await card.getByRole('button', { name: 'Verify' }).click();
      await card.getByRole('alert').waitFor();
      assert.equal(await code.count(), 1, 'a wrong code stays on the step');
      const sent = (await outbox('32470000009')).filter((m) => m.code).at(-1);
      await code.fill(sent.code);
      await card.getByRole('button', { name: 'Verify' }).click();
      await card.getByRole('status').getByText('Phone number confirmed.').waitFor();
      await card.getByText('+32470000009').waitFor();
      await context.close();
    });
  });

  describe('the space card and the plan', () => {
    test('the plan card shows the use against the limits and where to ask for more', async () => {
      const { context, page } = await settingsAs('owner@vell.test');
      const plan = page.locator('section', { has: page.getByRole('heading', { name: 'Plan · Pro' }) });
      await plan.getByText('4 of 15').waitFor();
      await plan.getByText('2 of 10').waitFor();
      assert.match(await plan.locator('p').textContent(), /^The Enterprise plan holds more: write to .+@.+\.$/);
      assert.match(await plan.getByRole('link').getAttribute('href'), /^mailto:/);
      await context.close();
    });

    const png = Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010806000000'
      + '1f15c4890000000d49444154789c6360f8cfc0f01f0005000201a5c2b6d70000000049454e44ae426082', 'hex');
    const svg = Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"><script>alert(1)</script></svg>');

    test('a picture is a raster image only, and shows as an image', async () => {
      const { context, page } = await settingsAs('owner@vell.test');
      const card = page.locator('section', { has: page.getByRole('heading', { name: 'Space', exact: true }) });
      const input = card.locator('input[type="file"]');
      assert.equal(await input.getAttribute('accept'), 'image/png,image/jpeg,image/webp,image/gif');
      const uploads = [];
      page.on('request', (r) => r.url().includes('/storage/v1/object/avatars/') && uploads.push(r));
      await input.setInputFiles({ name: 'face.svg', mimeType: 'image/svg+xml', buffer: svg });
      await card.getByRole('alert').getByText('Choose a PNG, JPEG, WebP or GIF picture.').waitFor();
      await input.setInputFiles({ name: 'face.png', mimeType: 'image/png', buffer: svg });
      await card.getByRole('alert').waitFor();
      assert.equal(uploads.length, 0);
      await input.setInputFiles({ name: 'face.png', mimeType: 'image/png', buffer: png });
      await card.getByRole('button', { name: 'Remove the picture' }).waitFor();
      assert.equal(uploads.length, 1);
      const { data } = await service.from('families').select('picture_url').eq('id', ids.space).single();
      assert.match(data.picture_url, new RegExp(`/storage/v1/object/public/avatars/${ids.owner}/[0-9a-f-]{36}\\.png$`));
      assert.equal(await card.locator(`button[aria-label="Choose the picture of the space"] img`).getAttribute('src'), data.picture_url);
      await card.getByRole('button', { name: 'Remove the picture' }).click();
      await card.getByRole('button', { name: 'Remove the picture' }).waitFor({ state: 'detached' });
      await context.close();
    });

    test('a refused rename shows the back end\'s words and keeps the form with the typed name', async () => {
      const { context, page } = await settingsAs('owner@vell.test');
      const card = page.locator('section', { has: page.getByRole('heading', { name: 'Space', exact: true }) });
      await card.getByRole('button', { name: 'Rename' }).click();
      await card.getByLabel('Name of the space').fill('Maison Neuve');
      await h.fault(page, '/rest/v1/families', { status: 400, body: { code: '23514', message: 'the name is refused' } });
      await card.getByRole('button', { name: 'Save' }).click();
      await card.getByRole('alert').getByText('the name is refused').waitFor();
      assert.equal(await card.getByLabel('Name of the space').inputValue(), 'Maison Neuve');
      await page.unrouteAll();
      await card.getByRole('button', { name: 'Save' }).click();
      await card.getByRole('heading', { name: 'Maison Neuve' }).waitFor();
      await service.from('families').update({ name: 'Maison Test' }).eq('id', ids.space);
      await context.close();
    });
  });

  describe('invitations', () => {
    test('groups chosen, sent, listed as valid or expired, withdrawn; the plan limit in its own words', async () => {
      const { context, page } = await settingsAs('owner@vell.test');
      const card = page.locator('section', { has: page.getByRole('heading', { name: 'People', exact: true }) });
      await card.getByLabel('E-mail address').fill('new.comer@vell.test');
      await card.getByRole('radio', { name: /Some groups/ }).click();
      const requests = [];
      page.on('request', (r) => r.url().includes('/functions/v1/family-invite') && requests.push(r));
      await card.getByRole('button', { name: 'Send the invitation' }).click();
      await card.getByRole('alert').getByText('Choose at least one group.').waitFor();
      assert.equal(requests.length, 0);
      await card.getByRole('checkbox', { name: 'Projects' }).check();
      assert.match(await card.getByTestId('invite-summary').textContent(), /^new\.comer@vell\.test will see Projects/);
      await card.getByRole('button', { name: 'Send the invitation' }).click();
      await card.getByRole('status').getByText('Invitation sent to new.comer@vell.test.').waitFor();
      assert.equal(await card.getByLabel('E-mail address').inputValue(), '');
      assert.deepEqual(requests[0].postDataJSON(), { family_id: ids.space, email: 'new.comer@vell.test', conversation_ids: [ids.projects] });
      await card.getByText('new.comer@vell.test', { exact: true }).waitFor();
      await card.getByText(/^Link valid until (\d+ \w+|\w+ \d+)$/).waitFor();

      // An expired invitation is listed, marked, and can be withdrawn.
      const late = await service.from('family_invitations')
        .insert({ family_id: ids.space, email: 'late@vell.test', scope: 'family', expires_at: '2026-01-01T00:00:00Z' }).select('id').single();
      assert.equal(late.error, null);
      await page.reload();
      const row = card.locator('li', { hasText: 'late@vell.test' });
      await row.getByText('Link expired: invite again to send a new one').waitFor();
      await row.scrollIntoViewIfNeeded();
      await h.screenshot(page, 'settings-invitations');
      await row.getByRole('button', { name: 'Withdraw invitation' }).click();
      await row.waitFor({ state: 'detached' });
      assert.equal((await service.from('family_invitations').select('id').eq('id', late.data.id)).data.length, 0);

      // A full plan: the plan's own text instead of the code.
      await service.from('families').update({ plan: 'free' }).eq('id', ids.space);
      await card.getByLabel('E-mail address').fill('one.more@vell.test');
      await card.getByRole('radio', { name: /The whole family/ }).click();
      await card.getByRole('button', { name: 'Send the invitation' }).click();
      await card.getByRole('alert').getByText(/^Every place of this space's plan is taken\. Write to .+ to move to the next plan and invite more people\.$/).waitFor();
      await service.from('families').update({ plan: 'medium' }).eq('id', ids.space);
      await context.close();
    });

    test('the link from the mail is accepted by the invited address only', async () => {
      const mail = (await outbox('new.comer@vell.test')).filter((m) => m.link).at(-1);
      const token = new URL(mail.link).searchParams.get('invitation');
      const other = await h.newProfile();
      await h.signedIn(other, 'outsider@vell.test');
      const wrong = await other.newPage();
      const refusal = wrong.waitForResponse((r) => r.url().endsWith('/rpc/accept_family_invitation'));
      await wrong.goto(`${origin}/?invitation=${token}`);
      const answer = await refusal;
      assert.ok(answer.status() >= 400);
      assert.match((await answer.json()).message, /this invitation is for another address/);
      assert.equal(new URL(wrong.url()).searchParams.get('invitation'), null, 'the token leaves the address');
      await wrong.waitForTimeout(500);
      const outsider = await h.userClient('outsider@vell.test');
      assert.deepEqual((await service.from('family_members').select('family_id').eq('family_id', ids.space).eq('account_id', (await outsider.auth.getUser()).data.user.id)).data, []);
      await other.close();

      const newcomer = await h.newProfile();
      await h.signedIn(newcomer, 'new.comer@vell.test');
      const page = await newcomer.newPage();
      await page.goto(`${origin}/?invitation=${token}`);
      const mine = await h.userClient('new.comer@vell.test');
      const me = (await mine.auth.getUser()).data.user.id;
      let joined = [];
      for (let i = 0; i < 100 && joined.length === 0; i++) {
        joined = (await mine.from('family_members').select('family_id, scope').eq('family_id', ids.space).eq('account_id', me)).data ?? [];
        if (!joined.length) await new Promise((r) => setTimeout(r, 100));
      }
      assert.deepEqual(joined, [{ family_id: ids.space, scope: 'groups' }]);
      await newcomer.close();
    });
  });

  describe('people and roles', () => {
    test('the roster in order with "(You)", the role switch through set_space_role', async () => {
      const { context, page } = await settingsAs('owner@vell.test', 'people');
      const roster = page.getByRole('navigation', { name: 'People' });
      await roster.getByRole('button', { name: 'Mia Member' }).waitFor();
      const names = await roster.locator('button > span.min-w-0').allTextContents();
      assert.deepEqual(names.slice(0, 4), ['Olivia Owner (You)', 'Adam Admin', 'Gus Guest', 'Mia Member']);
      assert.equal(names.at(-1), 'Invite someone');
      await roster.getByRole('button', { name: 'Mia Member' }).click();
      const admin = page.getByRole('switch', { name: 'Administrator' });
      assert.equal(await admin.getAttribute('aria-checked'), 'false');
      const calls = [];
      page.on('request', (r) => r.url().includes('/rpc/set_space_role') && calls.push(r.postDataJSON()));
      await admin.click();
      await page.waitForFunction(() => document.querySelector('[role="switch"][aria-checked="true"]'));
      assert.deepEqual(calls, [{ p_family_id: ids.space, p_account_id: ids.member, p_role: 'admin' }]);
      const { data } = await service.from('family_members').select('role').eq('account_id', ids.member).eq('family_id', ids.space).single();
      assert.equal(data.role, 'admin');
      await page.waitForTimeout(300);
      await h.screenshot(page, 'settings-people-owner');
      await admin.click();
      await page.waitForFunction(() => !document.querySelector('[role="switch"][aria-checked="true"]'));
      await context.close();
    });

    test('an administrator sees no owner cards, and a member\'s own request to change a role is refused', async () => {
      const { context, page } = await settingsAs('admin@vell.test', 'people');
      const roster = page.getByRole('navigation', { name: 'People' });
      await roster.getByRole('button', { name: 'Mia Member' }).click();
      await page.getByRole('heading', { name: 'Groups', exact: true }).waitFor();
      await page.waitForLoadState('networkidle');
      assert.equal(await page.getByText('Role in the space').count(), 0);
      assert.equal(await page.getByRole('switch', { name: 'Administrator' }).count(), 0);
      await page.getByRole('tab', { name: 'Account' }).click();
      await page.getByRole('button', { name: 'Send the invitation' }).waitFor();
      await page.waitForLoadState('networkidle');
      assert.equal(await page.getByRole('heading', { name: /^Plan/ }).count(), 0);
      assert.equal(await page.getByRole('heading', { name: 'Space', exact: true }).count(), 0);
      assert.equal(await page.getByRole('button', { name: 'Remove from the family' }).count(), 0);
      await context.close();

      const member = await h.userClient('member@vell.test');
      const refused = await member.rpc('set_space_role', { p_family_id: ids.space, p_account_id: ids.guest, p_role: 'admin' });
      assert.equal(refused.error?.code, '42501');
      const removed = await member.from('family_members').delete().eq('family_id', ids.space).eq('account_id', ids.guest).select();
      assert.deepEqual(removed.data, []);
    });

    test('removing a person asks first, in the words of the confirmation', async () => {
      const { context, page } = await settingsAs('owner@vell.test');
      const row = page.locator('li', { hasText: 'Gus Guest' });
      await row.getByRole('button', { name: 'Remove from the family' }).click();
      const dialog = page.getByRole('alertdialog');
      assert.equal(await dialog.locator('div').first().textContent(), 'Gus Guest will no longer see the threads of Maison Test.');
      await dialog.getByRole('button', { name: 'Cancel' }).click();
      assert.equal((await service.from('family_members').select('account_id').eq('account_id', ids.guest)).data.length, 1);
      await row.getByRole('button', { name: 'Remove from the family' }).click();
      await dialog.getByRole('button', { name: 'Remove' }).click();
      await row.waitFor({ state: 'detached' });
      assert.equal((await service.from('family_members').select('account_id').eq('account_id', ids.guest)).data.length, 0);
      await context.close();
    });
  });

  describe('deleting the account', () => {
    test('an owner with people is refused in plain words; a lone owner goes back to sign-in with the cache cleared', async () => {
      const owner = await settingsAs('owner@vell.test');
      await owner.page.getByRole('button', { name: 'Delete my account' }).click();
      await owner.page.getByRole('alertdialog').getByRole('button', { name: 'Delete my account' }).click();
      await owner.page.getByRole('alert').getByText('Other people are in your space: remove them first, then delete your account.').waitFor();
      await owner.context.close();

      const { context, page } = await settingsAs('outsider@vell.test');
      await page.getByRole('button', { name: 'Delete my account' }).click();
      await page.getByRole('alertdialog').getByText('Delete your account? Your space, its agents and everything written in it are removed for good.').waitFor();
      await page.getByRole('alertdialog').getByRole('button', { name: 'Delete my account' }).click();
      await page.getByRole('heading', { name: 'Sign in to Vell' }).waitFor();
      const cached = await page.evaluate(() => new Promise((done) => {
        const open = indexedDB.open('vell-cache', 1);
        open.onerror = () => done(-1);
        open.onsuccess = () => {
          const db = open.result;
          if (!db.objectStoreNames.contains('kv')) return done(0);
          const count = db.transaction('kv').objectStore('kv').count();
          count.onsuccess = () => done(count.result);
        };
      }));
      assert.equal(cached, 0);
      assert.equal(await page.evaluate(() => localStorage.getItem('vell.session')), null);
      await context.close();
    });
  });
});
