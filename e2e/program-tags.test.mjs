// Tags in the real program under Xvfb: a "vell://tag" launch link opens its feed once the owner
// is signed in; the feed, the search with its hits and the tags manager, each on screen.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, waitFor } from './lib/harness.mjs';
import { startProgramBackend } from './lib/program-backend.mjs';

const typeInto = (selector, text) => {
  const field = document.querySelector(selector);
  const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
  set.call(field, text);
  field.dispatchEvent(new Event('input', { bubbles: true }));
};

describe('tags in the program', () => {
  let backend, program, page;

  before(async () => {
    backend = await startProgramBackend();
    program = await launch({ args: ['vell://tag/quote'] });
    page = await program.appWindow();
    await backend.signInProgram(page, 'owner@vell.test');
  });

  after(async () => {
    await program?.stop();
    await backend?.stop();
  });

  test('the launch link opens the feed of its tag', async () => {
    await waitFor(() => page.execute(() => document.querySelector('[data-testid="feed-title"]')?.textContent ?? null), { what: 'the feed', timeout: 30_000 });
    assert.equal(await page.execute(() => document.querySelector('[data-testid="feed-title"]').textContent), 'quote');
    await waitFor(() => page.execute(() => document.querySelector('[role="log"][aria-label="quote"]')?.textContent.includes('price list')), { what: 'the messages of the tag' });
    assert.equal((await page.invoke('link_take', {})).value, null, 'the link was taken');
    // The program's windows keep only their thread in the address.
    assert.equal(await page.execute(() => location.search.includes('tag=')), false);
    await page.screenshot('program-tags-feed');
  });

  test('the feed search finds the words of its tag, hits marked', async () => {
    await page.execute(() => document.querySelector('button[aria-label="Search the words of quote"]').click());
    await waitFor(() => page.execute(() => !!document.querySelector('input[type="search"][aria-label="Search the messages"]')), { what: 'the search field' });
    await page.execute(typeInto, 'input[type="search"][aria-label="Search the messages"]', 'price');
    await waitFor(() => page.execute(() => document.querySelector('[data-testid="search-results"] mark')?.textContent ?? null), { what: 'a marked hit', timeout: 10_000 });
    assert.equal(await page.execute(() => document.querySelector('[data-testid="search-results"] mark').textContent.toLowerCase()), 'price');
    await page.screenshot('program-tags-search');
  });

  test('the tags manager lists the tags', async () => {
    await page.execute(() => [...document.querySelectorAll('button')].find((b) => b.textContent === 'Every tag').click());
    await waitFor(() => page.execute(() => document.querySelectorAll('[data-testid="tags-table"] tr[data-tag-row]').length), { what: 'the tag rows' });
    const rows = await page.execute(() => [...document.querySelectorAll('tr[data-tag-row]')].map((r) => r.dataset.tagRow));
    assert.deepEqual(rows, ['invoice', 'quote', 'bank']);
    await page.screenshot('program-tags-manager');
  });
});
