// A site of other people's pages on loopback over TLS (a self-signed certificate the test profile
// accepts), with CORS open so that the page may read its answers. `asked` lists the paths read.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

function selfSignedCertificate() {
  const folder = mkdtempSync(join(tmpdir(), 'vell-tls-site-'));
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', '/CN=127.0.0.1',
    '-addext', 'subjectAltName=IP:127.0.0.1', '-keyout', join(folder, 'key.pem'), '-out', join(folder, 'cert.pem')], { stdio: 'ignore' });
  const pair = { key: readFileSync(join(folder, 'key.pem')), cert: readFileSync(join(folder, 'cert.pem')) };
  rmSync(folder, { recursive: true, force: true });
  return pair;
}

/** `answer(path)` gives { type, body, headers? } or null for a 404. */
export async function startTlsSite(answer) {
  const asked = [];
  const server = createServer(selfSignedCertificate(), (req, res) => {
    asked.push(req.url);
    const found = answer(req.url);
    const headers = { 'access-control-allow-origin': '*', 'access-control-expose-headers': 'X-Frame-Options, Content-Security-Policy, Content-Type' };
    if (!found) {
      res.writeHead(404, headers);
      res.end();
      return;
    }
    res.writeHead(200, { ...headers, 'content-type': found.type, ...(found.headers ?? {}) });
    res.end(found.body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `https://127.0.0.1:${server.address().port}`, asked, close: () => server.close() };
}

export const htmlPage = (title, body = '') => `<!doctype html><html><head><title>${title}</title><meta property="og:title" content="${title}">
<meta property="og:site_name" content="Loopback site"></head><body style="font:16px sans-serif;padding:2rem"><h1>${title}</h1>${body}</body></html>`;
