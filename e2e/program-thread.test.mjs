// A thread in the real program under Xvfb: open it, send a message, and see the test agent's
// answer arrive live; the message menu and the forward dialog, each state on screen.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { launch, waitFor } from './lib/harness.mjs';
import { startProgramBackend } from './lib/program-backend.mjs';
import { root } from './lib/page.mjs';
import { ids } from './lib/seeded.mjs';

const tsx = join(root, 'backend/node_modules/.bin/tsx');

function startAgent(b) {
  const child = spawn(tsx, [join(root, 'backend/src/fake_agent/main.ts'), '--url', b.url], { env: b.env, stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((ready, failed) => {
    child.once('exit', (code) => failed(new Error(`the test agent ended (${code})`)));
    child.stdout.on('data', (d) => String(d).includes('taking jobs') && ready(child));
  });
}

describe('a thread in the program', () => {
  let backend, program, page, agent;

  before(async () => {
    backend = await startProgramBackend();
    agent = await startAgent(backend);
    program = await launch();
    page = await program.appWindow();
    await backend.signInProgram(page, 'owner@vell.test');
    await waitFor(() => page.execute(() => !!document.querySelector('nav[aria-label="Groups"]')), { what: 'the sidebar', timeout: 30_000 });
  });

  after(async () => {
    agent?.kill('SIGTERM');
    await program?.stop();
    await backend?.stop();
  });

  test('a message sent to Ada is answered live', async () => {
    await waitFor(() => page.execute((id) => !!document.querySelector(`nav[aria-label="Groups"] button[data-row="${id}"]`), ids.adaDirect),
      { what: 'the thread with Ada in the sidebar', timeout: 30_000 });
    await page.execute((id) => document.querySelector(`nav[aria-label="Groups"] button[data-row="${id}"]`).click(), ids.adaDirect);
    await waitFor(() => page.execute((id) => !!document.querySelector(`section[data-thread="${id}"] [role="log"]`), ids.adaDirect), { what: 'the thread' });
    await page.execute(() => {
      const field = document.querySelector('textarea[aria-label="Write a message…"]');
      const set = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;
      set.call(field, 'Ada, is the bank statement in?');
      field.dispatchEvent(new Event('input', { bubbles: true }));
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
    });
    await waitFor(() => page.execute(() => document.querySelector('[role="log"]').textContent.includes('Ada, is the bank statement in?')),
      { what: 'the sent message, from the channel', timeout: 15_000 });
    await waitFor(() => page.execute(() => document.querySelector('[role="log"]').textContent.includes('Noted: Ada, is the bank statement in?')),
      { what: 'the answer of the test agent', timeout: 20_000 });
    await page.screenshot('program-thread');
  });

  test('the menu of a message, then the forward dialog', async () => {
    const items = await page.execute(() => {
      const bubbles = [...document.querySelectorAll('[data-message-id] [role="article"]')];
      const last = bubbles[bubbles.length - 1];
      const rect = last.getBoundingClientRect();
      last.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: rect.left + 20, clientY: rect.top + 10 }));
      return null;
    });
    assert.equal(items, null);
    const entries = await waitFor(() => page.execute(() => {
      const found = [...document.querySelectorAll('[role="menu"] [role="menuitem"]')].map((e) => e.textContent);
      return found.length ? found : null;
    }), { what: 'the message menu' });
    assert.deepEqual(entries.slice(0, 3), ['Reply', 'Forward to…', 'Move to…']);
    await page.screenshot('program-thread-menu');
    await page.execute(() => [...document.querySelectorAll('[role="menu"] [role="menuitem"]')].find((e) => e.textContent === 'Forward to…').click());
    const sections = await waitFor(() => page.execute(() => {
      const dialog = document.querySelector('[role="dialog"]');
      return dialog ? [...dialog.querySelectorAll('h3')].map((h) => h.textContent) : null;
    }), { what: 'the forward dialog' });
    assert.deepEqual(sections, ['Agents', 'People', 'Groups']);
    await page.screenshot('program-thread-forward');
  });

  test('the thread at night, picked in the settings as a person would', async () => {
    await page.execute(() => [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent === 'Cancel').click());
    await waitFor(() => page.execute(() => !document.querySelector('[role="dialog"]')), { what: 'the forward dialog to close' });
    await page.execute(() => window.dispatchEvent(new CustomEvent('vell:menu', { detail: 'settings:family' })));
    await waitFor(() => page.execute(() => {
      const radio = [...document.querySelectorAll('[role="radio"]')].find((r) => r.textContent.startsWith('Night'));
      radio?.click();
      return radio?.getAttribute('aria-checked') === 'true';
    }), { what: 'the night style' });
    await waitFor(() => page.execute(() => {
      const close = document.querySelector('#settings-pane') && document.querySelector('button[aria-label="Close"]');
      close?.click();
      return !!close;
    }), { what: 'the settings to close' });
    await waitFor(() => page.execute((id) => !!document.querySelector(`section[data-thread="${id}"] [role="log"]`), ids.adaDirect), { what: 'the thread again' });
    assert.equal(await page.execute(() => document.documentElement.getAttribute('data-theme')), 'night');
    await new Promise((r) => setTimeout(r, 400));
    await page.screenshot('program-thread-night');
  });
});
