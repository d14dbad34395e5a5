// The advisory lock that every read-modify-write of runner.json takes, the desktop program's
// and this script's alike, so that neither loses the other's change. Node.js has no flock of
// its own: the lock is held by the util-linux tool "flock" for as long as its input stays open,
// so it is released when the work ends or this process dies.
import { spawn } from 'node:child_process';
import fs from 'node:fs';

import { readSettingsForChange, settingsDir, settingsPath, writeSettings } from './settings-document.mjs';

export function lockPath() {
  return `${settingsPath()}.lock`;
}

// As long as the desktop program waits for it.
const LOCK_WAIT_SECONDS = 5;

function takeLock() {
  return new Promise((resolve, reject) => {
    const holder = spawn('flock', ['-x', '-w', String(LOCK_WAIT_SECONDS), lockPath(), '-c', 'echo held; read _'], {
      stdio: ['pipe', 'pipe', 'pipe'],
    });
    let errors = '';
    holder.stderr.on('data', (chunk) => (errors += chunk));
    holder.once('error', (error) => reject(new Error(`runner.json could not be locked: ${error.message}`)));
    holder.stdout.once('data', () => resolve(() => new Promise((done) => {
      holder.once('exit', () => done());
      holder.stdin.end();
    })));
    holder.once('exit', (code) => reject(new Error(`runner.json could not be locked${errors ? `: ${errors.trim()}` : ` (flock ended with ${code})`}`)));
  });
}

// Runs `work` (which may be async) while holding the lock; the lock file is made when missing.
export async function withSettingsLock(work) {
  fs.mkdirSync(settingsDir(), { recursive: true, mode: 0o700 });
  fs.closeSync(fs.openSync(lockPath(), 'a', 0o600));
  const release = await takeLock();
  try {
    return await work();
  } finally {
    await release();
  }
}

// Reads the document, lets `change` change it, and writes it back when `change` answers true,
// all under the settings lock; a document that cannot be read is left as it is (an error).
// Answers what `change` answered.
export async function updateSettings(change) {
  return withSettingsLock(() => {
    const document = readSettingsForChange();
    const changed = change(document);
    if (changed) writeSettings(document);
    return changed;
  });
}
