// The composer in the real program: Enter sends, and the record button is offered only where
// the program's engine (WebKitGTK) can record; what the engine answers is printed for the notes.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, waitFor } from './lib/harness.mjs';
import { startProgramBackend } from './lib/program-backend.mjs';
import { ids } from './lib/seeded.mjs';

const ENTER = '\uE007';

describe('the composer in the program', () => {
  let backend, program, page;

  before(async () => {
    backend = await startProgramBackend();
    program = await launch();
    page = await program.appWindow();
    await backend.signInProgram(page, 'owner@vell.test');
    await waitFor(() => page.execute((id) => {
      const row = document.querySelector(`nav[aria-label="Groups"] button[data-row="${id}"]`);
      row?.click();
      return !!document.querySelector(`section[data-thread="${id}"] textarea`);
    }, ids.home), { what: 'the Family thread with its composer', timeout: 30_000 });
  });

  after(async () => {
    await program?.stop();
    await backend?.stop();
  });

  test('typed keys and Enter send the text', async () => {
    const field = await page.command('POST', '/element', { using: 'css selector', value: 'textarea[aria-label="Write a message…"]' });
    const id = Object.values(field)[0];
    await page.command('POST', `/element/${id}/click`, {});
    await page.command('POST', `/element/${id}/value`, { text: `Sent from the program${ENTER}` });
    await waitFor(() => page.execute(() => [...document.querySelectorAll('[data-message-id]')].some((m) => m.textContent.includes('Sent from the program'))),
      { what: 'the sent message in the thread', timeout: 20_000 });
    assert.equal(await page.execute(() => document.querySelector('textarea[aria-label="Write a message…"]').value), '');
    await page.screenshot('program-composer-sent');
  });

  test('voice recording: offered only where the engine can record', async () => {
    const engine = await page.executeAsync(async () => {
      const answer = {
        userAgent: navigator.userAgent,
        mediaDevices: typeof navigator.mediaDevices,
        getUserMedia: typeof navigator.mediaDevices?.getUserMedia,
        MediaRecorder: typeof MediaRecorder,
        types: typeof MediaRecorder === 'undefined' ? null
          : Object.fromEntries(['audio/mp4', 'audio/webm;codecs=opus', 'audio/webm', 'audio/ogg'].map((t) => [t, MediaRecorder.isTypeSupported(t)])),
        microphone: null,
      };
      if (answer.getUserMedia === 'function') {
        try {
          const stream = await Promise.race([navigator.mediaDevices.getUserMedia({ audio: true }),
            new Promise((_, no) => setTimeout(() => no(new Error('no answer in 5 s')), 5000))]);
          answer.microphone = `granted: ${stream.getAudioTracks().map((t) => t.label).join(', ')}`;
          stream.getTracks().forEach((t) => t.stop());
        } catch (error) {
          answer.microphone = `${error.name}: ${error.message}`;
        }
      }
      // Whether the recorder records at all, from a tone made in the page (no microphone needed).
      if (answer.MediaRecorder === 'function') {
        try {
          const audio = new AudioContext();
          const tone = audio.createOscillator();
          const out = audio.createMediaStreamDestination();
          tone.connect(out);
          tone.start();
          const recorder = new MediaRecorder(out.stream);
          const pieces = [];
          recorder.ondataavailable = (e) => pieces.push(e.data);
          const stopped = new Promise((done) => { recorder.onstop = done; });
          recorder.start(250);
          await new Promise((done) => setTimeout(done, 800));
          recorder.stop();
          await Promise.race([stopped, new Promise((done) => setTimeout(done, 3000))]);
          const blob = new Blob(pieces, { type: recorder.mimeType });
          answer.toneTake = { mimeType: recorder.mimeType, bytes: blob.size };
          tone.stop();
          await audio.close();
        } catch (error) {
          answer.toneTake = `${error.name}: ${error.message}`;
        }
      }
      return answer;
    });
    console.log(`the engine's answer on recording: ${JSON.stringify(engine)}`);
    const canRecord = engine.getUserMedia === 'function' && typeof engine.toneTake === 'object' && engine.toneTake.bytes > 0;
    const offered = await page.execute(() => !!document.querySelector('main button[aria-label="Record a voice message"]'));
    assert.equal(offered, canRecord, 'the record button is offered exactly where the engine can record');
    if (!canRecord) {
      const said = await page.execute(() => document.querySelector('[data-testid="record-unavailable"]')?.getAttribute('title'));
      assert.equal(said, 'The microphone could not start: no recorder in this web view');
    }
    if (canRecord) {
      // Pressed, it records, or says in its line why the microphone could not start.
      await page.execute(() => document.querySelector('main button[aria-label="Record a voice message"]').click());
      const outcome = await waitFor(() => page.execute(() => {
        if (document.querySelector('main button[aria-label="Stop and send"]')) return 'recording';
        return [...document.querySelectorAll('main [role="alert"]')].map((e) => e.textContent).find((t) => t.startsWith('The microphone could not start: ')) ?? null;
      }), { what: 'recording or the microphone line', timeout: 15_000 });
      console.log(`pressing "Record a voice message" in the program: ${outcome}`);
      await page.screenshot('program-composer-record');
      if (outcome === 'recording') await page.execute(() => document.querySelector('main button[aria-label="Stop and send"]').click());
    } else {
      await page.screenshot('program-composer-record');
    }
  });
});
