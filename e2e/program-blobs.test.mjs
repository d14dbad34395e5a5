// Blobs in the real program: the app page reads back every Blob it makes (from parts, a canvas
// or a picked file) in every way script has, and shows blob: addresses in images, audio and a
// PDF frame.
// A page window of an outside site gains nothing from that: it can neither show nor fetch the
// app's files, nor read the app's blob: addresses.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { appOrigin, launch, root, waitFor } from './lib/harness.mjs';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
const TEXT = 'Grüße, blob ✓';

// A local https site with a certificate of its own; the session accepts it.
async function startSite() {
  const folder = mkdtempSync(join(tmpdir(), 'vell-e2e-site-'));
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', '/CN=localhost',
    '-addext', 'subjectAltName=DNS:localhost', '-keyout', join(folder, 'key.pem'), '-out', join(folder, 'cert.pem')],
  { stdio: 'ignore' });
  const server = createServer({ key: readFileSync(join(folder, 'key.pem')), cert: readFileSync(join(folder, 'cert.pem')) },
    (request, response) => {
      response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      response.end('<!doctype html><title>Outside</title><p>outside</p>');
    });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return {
    folder,
    origin: `https://localhost:${server.address().port}`,
    stop: () => { server.close(); rmSync(folder, { recursive: true, force: true }); },
  };
}

// Reads `blob` (held by the page as window[name]) every way script can; each way answers its
// text, or the error's name and message.
function readEveryWay(name) {
  const blob = window[name];
  const decode = (buffer) => new TextDecoder().decode(buffer);
  const reader = (how) => new Promise((resolve, reject) => {
    const r = new FileReader();
    r.onload = () => resolve(r.result);
    r.onerror = () => reject(r.error);
    r[how](blob);
  });
  const ways = {
    text: () => blob.text(),
    arrayBuffer: async () => decode(await blob.arrayBuffer()),
    stream: async () => decode(await new Response(blob.stream()).arrayBuffer()),
    slice: () => blob.slice(0, 4).text(),
    'FileReader text': () => reader('readAsText'),
    'FileReader arrayBuffer': async () => decode(await reader('readAsArrayBuffer')),
    'FileReader data URL': async () => decode(await (await fetch(await reader('readAsDataURL'))).arrayBuffer()),
    'fetch blob: address': async () => {
      const address = URL.createObjectURL(blob);
      try { return await (await fetch(address)).text(); } finally { URL.revokeObjectURL(address); }
    },
    'XMLHttpRequest blob: address': () => new Promise((resolve, reject) => {
      const request = new XMLHttpRequest();
      request.open('GET', URL.createObjectURL(blob));
      request.onload = () => resolve(request.responseText);
      request.onerror = () => reject(new Error('XMLHttpRequest failed'));
      request.send();
    }),
  };
  return Promise.all(Object.entries(ways).map(async ([way, read]) => {
    try { return [way, await read()]; } catch (error) { return [way, `${error?.name}: ${error?.message}`]; }
  })).then(Object.fromEntries);
}

// What every way of reading must answer for a blob holding `text`.
const expected = (text) => ({
  text,
  arrayBuffer: text,
  stream: text,
  slice: new TextDecoder().decode(new TextEncoder().encode(text).slice(0, 4)),
  'FileReader text': text,
  'FileReader arrayBuffer': text,
  'FileReader data URL': text,
  'fetch blob: address': text,
  'XMLHttpRequest blob: address': text,
});

describe('blobs in the program', () => {
  let program, page, site;
  const markPath = `/assets/${readdirSync(join(root, 'web/dist/assets')).find((name) => name.endsWith('.svg'))}`;

  before(async () => {
    site = await startSite();
    program = await launch({ capabilities: { acceptInsecureCerts: true } });
    page = await program.appWindow();
  });
  after(async () => {
    await program?.stop();
    site?.stop();
  });

  test('a Blob made from parts reads back the same every way', async () => {
    await page.execute((text) => { window.probeBlob = new Blob([text.slice(0, 3), new TextEncoder().encode(text.slice(3))], { type: 'text/plain' }); }, TEXT);
    assert.deepEqual(await page.executeAsync(readEveryWay, 'probeBlob'), expected(TEXT));
  });

  test('a PDF Blob keeps its type and origin through its blob: address, and shows in a frame', async () => {
    const seen = await page.executeAsync(async () => {
      const objects = ['<< /Type /Catalog /Pages 2 0 R >>', '<< /Type /Pages /Kids [3 0 R] /Count 1 >>', '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>'];
      let pdf = '%PDF-1.4\n';
      const offsets = objects.map((object, i) => { const at = pdf.length; pdf += `${i + 1} 0 obj\n${object}\nendobj\n`; return at; });
      const table = pdf.length;
      pdf += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n${offsets.map((at) => `${String(at).padStart(10, '0')} 00000 n \n`).join('')}`
        + `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${table}\n%%EOF\n`;
      const address = URL.createObjectURL(new Blob([pdf], { type: 'application/pdf' }));
      const copy = await (await fetch(address)).blob();
      const frame = Object.assign(document.createElement('iframe'), { id: 'blob-probe-pdf', title: 'probe' });
      frame.style.cssText = 'position:fixed;inset:0;width:100%;height:100%;border:0;z-index:2147483647;background:white';
      document.body.append(frame);
      frame.src = address;
      const viewer = await new Promise((resolve) => {
        const end = Date.now() + 10000;
        const look = () => {
          const inner = frame.contentDocument?.querySelector('iframe')?.getAttribute('src');
          if (inner || Date.now() > end) resolve(inner ?? null); else setTimeout(look, 100);
        };
        look();
      });
      return { type: copy.type, size: copy.size === pdf.length, origin: new URL(address).origin === location.origin, viewer: viewer?.split(':')[0] ?? null };
    });
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await page.screenshot('program-blob-pdf');
    await page.execute(() => document.getElementById('blob-probe-pdf').remove());
    // The sheets frame a PDF only when its address is this page's own and its copy says it is one.
    assert.deepEqual(seen, { type: 'application/pdf', size: true, origin: true, viewer: 'webkit-pdfjs-viewer' });
  });

  test('a canvas Blob reads back as the PNG it is, and shows in an image', async () => {
    const seen = await page.executeAsync(async () => {
      const canvas = Object.assign(document.createElement('canvas'), { width: 3, height: 2 });
      const context = canvas.getContext('2d');
      context.fillStyle = '#d33';
      context.fillRect(0, 0, 3, 2);
      const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
      const head = Array.from(new Uint8Array(await blob.arrayBuffer()).slice(0, 4));
      const image = new Image();
      const address = URL.createObjectURL(blob);
      const loaded = await new Promise((resolve) => {
        image.onload = () => resolve(`${image.naturalWidth}x${image.naturalHeight}`);
        image.onerror = () => resolve('failed');
        image.src = address;
      });
      URL.revokeObjectURL(address);
      return { type: blob.type, head, loaded };
    });
    assert.deepEqual(seen, { type: 'image/png', head: [0x89, 0x50, 0x4e, 0x47], loaded: '3x2' });
  });

  test('a file picked in a file field reads back every way', async () => {
    const file = join(site.folder, 'picked note.txt');
    writeFileSync(file, TEXT);
    await page.execute(() => {
      const input = Object.assign(document.createElement('input'), { type: 'file', id: 'blob-probe-file' });
      input.style.position = 'fixed';
      input.style.top = '0';
      input.style.left = '0';
      input.style.zIndex = '2147483647';
      document.body.append(input);
    });
    const found = await page.command('POST', '/element', { using: 'css selector', value: '#blob-probe-file' });
    await page.command('POST', `/element/${found[ELEMENT]}/value`, { text: file });
    const picked = await waitFor(() => page.execute(() => {
      const picked = document.getElementById('blob-probe-file').files[0];
      if (!picked) return null;
      window.probeFile = picked;
      return { name: picked.name, size: picked.size };
    }), { what: 'the picked file' });
    assert.deepEqual(picked, { name: 'picked note.txt', size: Buffer.byteLength(TEXT) });
    assert.deepEqual(await page.executeAsync(readEveryWay, 'probeFile'), expected(TEXT));
    await page.execute(() => document.getElementById('blob-probe-file').remove());
  });

  test('audio plays from a blob: address', async () => {
    const seen = await page.executeAsync(async () => {
      // A tenth of a second of silence as 8 kHz, 8-bit mono WAV.
      const samples = 800;
      const wav = new DataView(new ArrayBuffer(44 + samples));
      const put = (at, text) => [...text].forEach((c, i) => wav.setUint8(at + i, c.charCodeAt(0)));
      put(0, 'RIFF'); wav.setUint32(4, 36 + samples, true); put(8, 'WAVEfmt ');
      wav.setUint32(16, 16, true); wav.setUint16(20, 1, true); wav.setUint16(22, 1, true);
      wav.setUint32(24, 8000, true); wav.setUint32(28, 8000, true); wav.setUint16(32, 1, true); wav.setUint16(34, 8, true);
      put(36, 'data'); wav.setUint32(40, samples, true);
      for (let i = 0; i < samples; i += 1) wav.setUint8(44 + i, 128);
      const audio = new Audio();
      const address = URL.createObjectURL(new Blob([wav.buffer], { type: 'audio/wav' }));
      const duration = await new Promise((resolve) => {
        audio.onloadedmetadata = () => resolve(Math.round(audio.duration * 10) / 10);
        audio.onerror = () => resolve(`failed: ${audio.error?.code} ${audio.error?.message}`);
        audio.src = address;
      });
      URL.revokeObjectURL(address);
      return duration;
    });
    assert.equal(seen, 0.1);
  });

  test('an outside site\'s page window can neither show nor fetch the app\'s files, nor read its blobs', async () => {
    const appSees = await page.executeAsync(async (markPath) => {
      window.keptBlob = new Blob(['app only']);
      window.keptAddress = URL.createObjectURL(window.keptBlob);
      const image = new Image();
      const shown = await new Promise((resolve) => {
        image.onload = () => resolve(true);
        image.onerror = () => resolve(false);
        image.src = markPath;
      });
      return { shown, address: window.keptAddress };
    }, markPath);
    assert.equal(appSees.shown, true, 'the app page shows its own image');
    assert.ok(appSees.address.startsWith(`blob:${appOrigin}/`), appSees.address);

    const app = await page.current();
    assert.deepEqual(await page.invoke('page_open', { url: `${site.origin}/outside` }), { ok: true, value: null });
    await page.windowAt(`${site.origin}/outside`);
    try {
      await waitFor(() => page.execute(() => document.readyState === 'complete'), { what: 'the outside page' });
      const outside = await page.executeAsync(async (appFile, blobAddress) => {
        const attempt = async (load) => { try { return `read: ${await load()}`; } catch { return 'refused'; } };
        const image = new Image();
        const shown = await new Promise((resolve) => {
          image.onload = () => resolve('shown');
          image.onerror = () => resolve('refused');
          image.src = appFile;
        });
        return {
          image: shown,
          fetchFile: await attempt(async () => (await fetch(appFile)).text()),
          fetchIndex: await attempt(async () => (await fetch(new URL('/index.html', appFile))).text()),
          fetchBlob: await attempt(async () => (await fetch(blobAddress)).text()),
          ownBlob: await attempt(() => new Blob(['own']).text()),
        };
      }, `${appOrigin}${markPath}`, appSees.address);
      assert.deepEqual(outside, { image: 'refused', fetchFile: 'refused', fetchIndex: 'refused', fetchBlob: 'refused', ownBlob: 'read: own' });
    } finally {
      await page.switchTo(app);
    }
    assert.equal(await page.url(), `${appOrigin}/index.html`);
  });
});
