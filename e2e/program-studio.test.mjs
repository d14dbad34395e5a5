// The Studio in the real program under Xvfb. What the engine (WebKitGTK) offers for capture and
// recording is measured and printed for the notes, and the Studio says plainly what it cannot
// do there. The device copy is then driven by a stand-in recorder that hands the page a
// synthetic part stream (this engine has no recorder of its own): `studio_write` receives the
// parts in order, the session folder holds the copy and its description, the panel's "Show the
// files" reveals it, and the take is posted.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launch, waitFor } from './lib/harness.mjs';
import { startProgramBackend } from './lib/program-backend.mjs';
import { startDesktopServices } from './lib/desktop-services.mjs';
import { ids } from './lib/seeded.mjs';

const RECORD = 'Studio — record this session on this device, at full quality';

const clickButton = (page, label) => page.execute((name) => {
  const button = [...document.querySelectorAll('main button, [role="menu"] [role="menuitem"]')].find((b) => b.getAttribute('aria-label') === name || b.textContent.trim() === name);
  button?.click();
  return !!button;
}, label);
const panelText = (page) => page.execute(() => document.querySelector('[data-testid="session-panel"] [role="status"], [data-testid="session-panel"] [role="alert"]')?.textContent ?? null);

async function choose(page, item) {
  assert.ok(await clickButton(page, RECORD), 'the Studio button');
  await waitFor(() => page.execute(() => !!document.querySelector('[role="menu"][aria-label="Studio"]')), { what: 'the Studio menu' });
  assert.ok(await clickButton(page, item), item);
}

// A recorder for the page that makes numbered text parts in place of media, at a quick pace,
// and inputs that are plain event targets: enough for the Studio's own code to run end to end.
function installStandIn() {
  class StandInTrack extends EventTarget {
    constructor(kind) { super(); this.kind = kind; this.readyState = 'live'; this.label = `stand-in ${kind}`; }
    clone() { return new StandInTrack(this.kind); }
    stop() { this.readyState = 'ended'; }
  }
  class StandInStream {
    constructor(tracks = []) { this.tracks = [...tracks]; }
    getTracks() { return this.tracks; }
    getVideoTracks() { return this.tracks.filter((t) => t.kind === 'video'); }
    getAudioTracks() { return this.tracks.filter((t) => t.kind === 'audio'); }
  }
  class StandInRecorder extends EventTarget {
    static isTypeSupported(type) { return type === 'video/webm' || type === 'audio/webm'; }
    constructor(stream, options) {
      super();
      this.video = stream.getVideoTracks().length > 0;
      this.mimeType = options?.mimeType ?? (this.video ? 'video/webm' : 'audio/webm');
      this.state = 'inactive';
      this.count = 0;
      window.__standInOptions = [...(window.__standInOptions ?? []), options];
    }
    emit() {
      const name = this.video ? 'camera' : 'mic';
      const event = new Event('dataavailable');
      event.data = new Blob([`${name}-part-${this.count++};`], { type: this.mimeType });
      this.dispatchEvent(event);
    }
    start() {
      this.state = 'recording';
      this.timer = setInterval(() => this.emit(), 300);
    }
    stop() {
      clearInterval(this.timer);
      this.state = 'inactive';
      this.emit();
      setTimeout(() => this.dispatchEvent(new Event('stop')), 0);
    }
  }
  window.__errors = [];
  const report = console.error;
  console.error = (...args) => {
    window.__errors.push(args.map((a) => String(a?.stack ?? a)).join(' '));
    report(...args);
  };
  window.MediaStream = StandInStream;
  window.MediaRecorder = StandInRecorder;
  const devices = {
    getUserMedia: async (asked) => new StandInStream(asked.video ? [new StandInTrack('video')] : [new StandInTrack('audio')]),
    getDisplayMedia: async () => new StandInStream([new StandInTrack('video')]),
  };
  Object.defineProperty(navigator, 'mediaDevices', { value: devices, configurable: true });
  // The manifests wait until the test lets them go, so the panel can be seen while sending.
  const plain = window.fetch;
  const held = [];
  window.__letManifestsGo = () => held.splice(0).forEach((go) => go());
  window.fetch = (input, init) => {
    const url = String(input?.url ?? input);
    if (/\/storage\/v1\/object\/attachments\/.*manifest\.json/.test(url)) return new Promise((go) => held.push(go)).then(() => plain(input, init));
    return plain(input, init);
  };
}

describe('the Studio in the program', () => {
  let backend, program, page, desktop;

  before(async () => {
    backend = await startProgramBackend();
    program = await launch();
    page = await program.appWindow();
    desktop = await startDesktopServices(program);
    await backend.signInProgram(page, 'owner@vell.test');
    await waitFor(() => page.execute((id) => {
      document.querySelector(`nav[aria-label="Groups"] button[data-row="${id}"]`)?.click();
      return !!document.querySelector(`section[data-thread="${id}"] textarea`);
    }, ids.home), { what: 'the Family thread', timeout: 30_000 });
  });

  after(async () => {
    desktop?.stop();
    await program?.stop();
    await backend?.stop();
  });

  test('says plainly what the engine cannot capture or record', async () => {
    const engine = await page.executeAsync(async () => {
      const within = (promise) => Promise.race([promise, new Promise((_, no) => setTimeout(() => no(new Error('no answer in 5 s')), 5000))]);
      const tried = async (ask) => {
        try {
          const stream = await within(ask());
          const labels = stream.getTracks().map((t) => `${t.kind}: ${t.label}`);
          stream.getTracks().forEach((t) => t.stop());
          return `granted (${labels.join(', ')})`;
        } catch (error) {
          return `${error.name}: ${error.message}`;
        }
      };
      const devices = navigator.mediaDevices;
      return {
        getUserMedia: typeof devices?.getUserMedia,
        getDisplayMedia: typeof devices?.getDisplayMedia,
        MediaRecorder: typeof MediaRecorder,
        camera: typeof devices?.getUserMedia === 'function' ? await tried(() => devices.getUserMedia({ video: true })) : null,
        microphone: typeof devices?.getUserMedia === 'function' ? await tried(() => devices.getUserMedia({ audio: true })) : null,
        screen: typeof devices?.getDisplayMedia === 'function' ? await tried(() => devices.getDisplayMedia({ video: true })) : null,
        recorder: (() => {
          const audio = new AudioContext();
          try {
            const recorder = new MediaRecorder(audio.createMediaStreamDestination().stream);
            recorder.start();
            recorder.stop();
            return 'records';
          } catch (error) {
            return `${error.name}: ${error.message}`;
          } finally {
            void audio.close();
          }
        })(),
        recorderTypes: typeof MediaRecorder === 'undefined' ? null
          : Object.fromEntries(['video/webm', 'video/mp4', 'audio/webm', 'audio/mp4'].map((t) => [t, MediaRecorder.isTypeSupported(t)])),
      };
    });
    console.log(`the engine's answer on capture and recording: ${JSON.stringify(engine)}`);
    await choose(page, 'My camera and my microphone');
    const said = await waitFor(() => panelText(page), { what: 'the panel line', timeout: 15_000 });
    if (engine.recorder !== 'records' || engine.getUserMedia !== 'function') {
      assert.equal(said, 'This app cannot record here: its web view has no media recorder. Open Vell in a browser to record a take.');
      assert.ok(await page.execute(() => !!document.querySelector('[data-testid="session-panel"] [role="alert"]')), 'shown as an alert');
    }
    await page.screenshot('program-studio-no-recorder');
    await clickButton(page, 'Close');
    await waitFor(() => page.execute(() => !document.querySelector('[data-testid="session-panel"]')), { what: 'the panel closed' });
    // The screen is refused for the same reason, before anything is captured.
    await choose(page, 'My screen and my microphone');
    assert.equal(await waitFor(() => panelText(page), { what: 'the panel line' }), said);
    await clickButton(page, 'Close');
    await waitFor(() => page.execute(() => !document.querySelector('[data-testid="session-panel"]')), { what: 'the panel closed' });
  });

  test('the device copy gets every part in order, in the session folder, and the take is posted', async () => {
    await page.execute(installStandIn);
    const started = Date.now();
    await choose(page, 'My camera and my microphone');
    await waitFor(async () => /^Recording · 0:0[2-9]$/.test((await panelText(page)) ?? ''), { what: 'two seconds of recording', timeout: 15_000 });
    await page.screenshot('program-studio-recording');
    assert.ok(await clickButton(page, 'Stop the recording'));

    // While the manifests wait, the panel offers the copy on this computer.
    const sessions = join(program.home, '.vell', 'studio', 'sessions');
    const reveal = await waitFor(() => page.execute(() => document.querySelector('[data-testid="session-panel"] button[title]')?.getAttribute('title') ?? null),
      { what: 'the "Show the files" button', timeout: 20_000 }).catch(async (error) => {
      throw new Error(`${error.message}; the panel: ${await panelText(page)}; errors: ${JSON.stringify(await page.execute(() => window.__errors))}`);
    });
    const [folder] = readdirSync(sessions);
    assert.match(folder, /^\d{4}-\d{2}-\d{2}T\d{2}-\d{2}-\d{2}$/);
    assert.equal(reveal, join(sessions, folder, 'camera.webm'));
    assert.match(await page.execute(() => document.querySelector('[data-testid="session-panel"] button[title]').textContent), /^Kept on this device·Show the files$/);
    await page.screenshot('program-studio-panel');
    await page.execute(() => document.querySelector('[data-testid="session-panel"] button[title]').click());
    await waitFor(() => desktop.calls.length > 0, { what: 'the file manager call' });
    assert.deepEqual(desktop.calls, [{ show: [pathToFileURL(reveal).href] }]);

    await page.execute(() => window.__letManifestsGo());
    await waitFor(() => page.execute(() => !document.querySelector('[data-testid="session-panel"]')), { what: 'the take posted', timeout: 30_000 });

    // Each file holds its parts in the order they were made, none missing.
    for (const name of ['camera', 'mic']) {
      const text = readFileSync(join(sessions, folder, `${name}.webm`), 'utf8');
      const numbers = text.split(';').filter(Boolean).map((p) => Number(p.replace(`${name}-part-`, '')));
      assert.ok(numbers.length >= 6, `${name}: ${text}`);
      assert.deepEqual(numbers, numbers.map((_, i) => i), `${name}: ${text}`);
    }
    const description = JSON.parse(readFileSync(join(sessions, folder, 'session.json'), 'utf8'));
    assert.equal(description.version, 1);
    assert.equal(description.conversation_id, ids.home);
    assert.ok(description.ended_at, 'written again once every track stopped');
    assert.deepEqual(description.tracks.map((t) => [t.kind, t.file, t.mime_type]), [['camera', 'camera.webm', 'video/webm'], ['mic', 'mic.webm', 'audio/webm']]);
    assert.ok(description.tracks.every((t) => typeof t.attachment_id === 'string'), JSON.stringify(description.tracks));
    assert.ok(!existsSync(join(sessions, folder, 'screen.webm')));

    // The stored take holds the same parts as the copy.
    const db = await backend.userClient('owner@vell.test');
    const { data: rows } = await db.from('attachments').select('*').eq('id', description.tracks[0].attachment_id);
    const { data: file } = await db.storage.from('attachments').download(rows[0].object_path);
    const manifest = JSON.parse(await file.text());
    let joined = '';
    for (const part of manifest.parts) joined += await (await db.storage.from('attachments').download(part.path)).data.text();
    assert.equal(joined, readFileSync(join(sessions, folder, 'camera.webm'), 'utf8'));
    const { data: cards } = await db.from('messages').select('card').eq('conversation_id', ids.home).eq('kind', 'card').gt('created_at', new Date(started - 1000).toISOString());
    assert.equal(cards.length, 1);
    assert.equal(cards[0].card.attachment_id, description.tracks[0].attachment_id);
    const options = await page.execute(() => window.__standInOptions);
    assert.deepEqual(options, [
      { mimeType: 'video/webm', audioBitsPerSecond: 128000, videoBitsPerSecond: 8000000 },
      { mimeType: 'audio/webm', audioBitsPerSecond: 128000 },
    ]);
  });
});
