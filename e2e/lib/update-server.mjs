// The update side of a local back end: the release manifest at the address the program is built
// to check (its back end's public storage) and the package it names, with a minisign signature
// made by the given key. Packages are .tar.gz archives of a folder's contents.
import { execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { takeProgramBackendPort } from './program-backend.mjs';

export { programBackendUrl as backendUrl } from './program-backend.mjs';
import { programBackendUrl as backendUrl } from './program-backend.mjs';
const manifestPath = '/storage/v1/object/public/releases/latest.json';
const packagePath = '/storage/v1/object/public/releases/vell-0.3.49-linux-x86_64.tar.gz';

// An installed program: the folder holding `vell` (a copy of `binary`) and its runner script.
export function installProgram(folder, binary) {
  mkdirSync(join(folder, 'runner'), { recursive: true });
  cpSync(binary, join(folder, 'vell'));
  writeFileSync(join(folder, 'runner', 'vell-runner.mjs'), '// 0.3.48\n');
  return join(folder, 'vell');
}

// Version 0.3.49: the same program file, a runner script and a file naming the version.
export function makePackage(work, binary, secretKey) {
  const contents = join(work, 'package');
  installProgram(contents, binary);
  writeFileSync(join(contents, 'runner', 'vell-runner.mjs'), '// 0.3.49\n');
  writeFileSync(join(contents, 'VERSION'), '0.3.49\n');
  const archive = join(work, 'vell-0.3.49-linux-x86_64.tar.gz');
  execFileSync('tar', ['-czf', archive, '-C', contents, '.']);
  execFileSync('minisign', ['-S', '-s', secretKey, '-m', archive, '-x', `${archive}.minisig`, '-t', 'vell 0.3.49'], {
    stdio: 'ignore',
  });
  return { archive, signature: readFileSync(`${archive}.minisig`, 'utf8') };
}

// Serves the manifest and the package on the back end's address; fails when that port is taken
// (a local back end running), as the program checks no other address.
export async function startUpdateServer({ archive, signature }) {
  const base = `${backendUrl.protocol}//${backendUrl.host}`;
  const manifest = {
    version: '0.3.49',
    notes: 'Faster threads',
    pub_date: '2026-12-20T10:00:00Z',
    platforms: { 'linux-x86_64': { url: base + packagePath, signature: Buffer.from(signature).toString('base64') } },
  };
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(request.url);
    if (request.url === manifestPath) {
      response.writeHead(200, { 'content-type': 'application/json' });
      return response.end(JSON.stringify(manifest));
    }
    if (request.url === packagePath) {
      response.writeHead(200, { 'content-type': 'application/gzip' });
      return response.end(readFileSync(archive));
    }
    response.writeHead(404);
    response.end();
  });
  const release = await takeProgramBackendPort();
  try {
    await new Promise((done, failed) => {
      server.once('error', (error) => failed(new Error(`the update server needs ${base} (is a local back end running?): ${error.message}`)));
      server.listen(Number(backendUrl.port), backendUrl.hostname, done);
    });
  } catch (error) {
    release();
    throw error;
  }
  return { requests, stop: () => new Promise((done) => server.close(done)).finally(release) };
}
