// Deep links given at launch: an accepted link waits for the page to take it, once; a link in
// no accepted form leaves nothing pending.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from './lib/harness.mjs';

const webDomain = process.env.VELL_WEB_DOMAIN ?? 'vell.example';

async function pendingAfterLaunch(link) {
  const program = await launch({ args: [link] });
  try {
    const page = await program.appWindow();
    return [await page.invoke('link_take', {}), await page.invoke('link_take', {})];
  } finally {
    await program.stop();
  }
}

describe('a launch link', () => {
  test('with its scheme in capitals is taken once, exactly as given', async () => {
    assert.deepEqual(await pendingAfterLaunch('VELL://tag/News,Sport?view=cards'), [
      { ok: true, value: 'VELL://tag/News,Sport?view=cards' },
      { ok: true, value: null },
    ]);
  });

  test('to a share page of the web domain is taken', async () => {
    const link = `https://${webDomain}/fr/t/news`;
    assert.deepEqual(await pendingAfterLaunch(link), [{ ok: true, value: link }, { ok: true, value: null }]);
  });

  test('in no accepted form leaves nothing pending', async () => {
    assert.deepEqual(await pendingAfterLaunch(`http://${webDomain}/t/news`), [
      { ok: true, value: null },
      { ok: true, value: null },
    ]);
  });
});
