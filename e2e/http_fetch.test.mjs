// The page's fetch through the program's HTTP plug-in: an https address of a local server (its
// certificate trusted through the CA bundle the program's HTTP client is pointed to), plain http
// to this machine's own server, and plain http to another host refused.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer as createHttpsServer } from 'node:https';
import { createServer as createHttpServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch } from './lib/harness.mjs';

function answer(request, response) {
  if (request.url === '/moved') {
    response.writeHead(302, { location: '/hello' });
    return response.end();
  }
  response.writeHead(200, { 'content-type': 'application/json', 'x-served-by': 'vell-test', 'x-method': request.method });
  response.end(JSON.stringify({ path: request.url, agent: request.headers['x-agent'] ?? null }));
}

async function listening(server) {
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return server.address().port;
}

// Runs the plug-in's three steps in the page and answers the head with the body as text.
function fetchInPage(session, url, headers = []) {
  return session.executeAsync(async (url, headers) => {
    const shell = window.__VELL_SHELL__;
    try {
      const rid = await shell.invoke('plugin:http|fetch', { clientConfig: { method: 'GET', url, headers } });
      const head = await shell.invoke('plugin:http|fetch_send', { rid });
      const body = atob(await shell.invoke('plugin:http|fetch_read_body', { rid: head.rid }));
      return { ok: true, head, body };
    } catch (error) {
      return { ok: false, error };
    }
  }, url, headers);
}

describe('HTTP fetch from the page', () => {
  let folder, https, http, httpsPort, httpPort, program, page;

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'vell-e2e-fetch-'));
    execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', '/CN=127.0.0.1',
      '-addext', 'subjectAltName=IP:127.0.0.1', '-keyout', join(folder, 'key.pem'), '-out', join(folder, 'cert.pem')],
    { stdio: 'ignore' });
    https = createHttpsServer({ key: readFileSync(join(folder, 'key.pem')), cert: readFileSync(join(folder, 'cert.pem')) }, answer);
    http = createHttpServer(answer);
    httpsPort = await listening(https);
    httpPort = await listening(http);
    program = await launch({ env: { CURL_CA_BUNDLE: join(folder, 'cert.pem') } });
    page = await program.appWindow();
  });

  after(async () => {
    await program?.stop();
    https?.close();
    http?.close();
    rmSync(folder, { recursive: true, force: true });
  });

  test('an https address answers status, headers, final address and body', async () => {
    const fetched = await fetchInPage(page, `https://127.0.0.1:${httpsPort}/moved`, [['X-Agent', 'alex']]);
    assert.equal(fetched.ok, true, JSON.stringify(fetched));
    assert.equal(fetched.head.status, 200);
    assert.equal(fetched.head.statusText, 'OK');
    assert.equal(fetched.head.url, `https://127.0.0.1:${httpsPort}/hello`);
    const headers = Object.fromEntries(fetched.head.headers.map(([name, value]) => [name.toLowerCase(), value]));
    assert.equal(headers['x-served-by'], 'vell-test');
    assert.equal(headers['content-type'], 'application/json');
    assert.deepEqual(JSON.parse(fetched.body), { path: '/hello', agent: 'alex' });
  });

  test('plain http reaches this machine\'s own servers', async () => {
    const fetched = await fetchInPage(page, `http://127.0.0.1:${httpPort}/v1/models`);
    assert.equal(fetched.ok, true, JSON.stringify(fetched));
    assert.deepEqual(JSON.parse(fetched.body), { path: '/v1/models', agent: null });
  });

  test('plain http to another host is refused', async () => {
    for (const url of ['http://192.0.2.10/page', `http://127.0.0.1:${httpPort}@192.0.2.10/`]) {
      const fetched = await fetchInPage(page, url);
      assert.deepEqual(fetched, { ok: false, error: `url not allowed on the configured scope: ${url}` });
    }
  });
});
