// A site of other people's pages on loopback over TLS (a self-signed certificate the test profile
// accepts), with CORS open so that the page may read its answers. `asked` lists the paths read.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer as createHttpServer } from 'node:http';
import { createServer } from 'node:https';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

function selfSignedCertificate(folder, name) {
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', `/CN=${name ?? '127.0.0.1'}`,
    '-addext', `subjectAltName=IP:127.0.0.1${name ? `,DNS:${name}` : ''}`, '-keyout', join(folder, 'key.pem'), '-out', join(folder, 'cert.pem')], { stdio: 'ignore' });
  return { key: readFileSync(join(folder, 'key.pem')), cert: readFileSync(join(folder, 'cert.pem')) };
}

/**
 * `answer(path)` gives { type, body, headers?, status? } (200 unless given) or null for a 404. `name` is a host name the
 * certificate holds besides 127.0.0.1; `cors: false` answers without CORS headers. `requests`
 * keeps each request's path and headers; `certificate` is the certificate's file; `address` is
 * the loopback address listened on.
 */
export async function startTlsSite(answer, { name = null, cors = true, address = '127.0.0.1' } = {}) {
  const asked = [];
  const requests = [];
  const folder = mkdtempSync(join(tmpdir(), 'vell-tls-site-'));
  const server = createServer(selfSignedCertificate(folder, name), (req, res) => {
    asked.push(req.url);
    requests.push({ path: req.url, headers: req.headers });
    const found = answer(req.url);
    const headers = cors ? { 'access-control-allow-origin': '*', 'access-control-expose-headers': 'X-Frame-Options, Content-Security-Policy, Content-Type' } : {};
    if (!found) {
      res.writeHead(404, headers);
      res.end();
      return;
    }
    res.writeHead(found.status ?? 200, { ...headers, 'content-type': found.type, ...(found.headers ?? {}) });
    res.end(found.body);
  });
  await new Promise((resolve) => server.listen(0, address, resolve));
  return {
    url: `https://${address}:${server.address().port}`, port: server.address().port, asked, requests, certificate: join(folder, 'cert.pem'),
    close: () => {
      server.close();
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

export const htmlPage = (title, body = '') => `<!doctype html><html><head><title>${title}</title><meta property="og:title" content="${title}">
<meta property="og:site_name" content="Loopback site"></head><body style="font:16px sans-serif;padding:2rem"><h1>${title}</h1>${body}</body></html>`;

/**
 * A proxy on loopback that stands in for the internet: a CONNECT to `name` (any port) reaches the
 * site at `port`; any other is refused. `tunnels` lists what was asked for.
 */
export async function startSiteProxy(name, port) {
  const tunnels = [];
  const server = createHttpServer((req, res) => {
    res.writeHead(403);
    res.end();
  });
  server.on('connect', (req, client, head) => {
    tunnels.push(req.url);
    if (req.url.split(':')[0] !== name) {
      client.end('HTTP/1.1 403 Forbidden\r\n\r\n');
      return;
    }
    const upstream = connect(port, '127.0.0.1', () => {
      client.write('HTTP/1.1 200 Connection Established\r\n\r\n');
      upstream.write(head);
      upstream.pipe(client);
      client.pipe(upstream);
    });
    upstream.on('error', () => client.destroy());
    client.on('error', () => upstream.destroy());
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}`, tunnels, close: () => server.close() };
}
