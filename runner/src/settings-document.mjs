// runner.json, the device settings document the desktop program shares with this script: it
// holds the pairing and every provider key, so it is replaced whole through a private
// temporary file and never left half written.
import fs from 'node:fs';
import path from 'node:path';

import { jsonText, parseJson } from './json-text.mjs';

export function homeDir() {
  const home = process.env.HOME;
  return home === undefined ? '/' : home;
}

export function settingsDir() {
  return path.join(homeDir(), '.config', 'vell');
}

export function settingsPath() {
  return path.join(settingsDir(), 'runner.json');
}

// The document as a Map; anything unreadable reads as the empty document.
export function readSettings() {
  let bytes;
  try {
    bytes = fs.readFileSync(settingsPath());
  } catch {
    return new Map();
  }
  let value;
  try {
    const text = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
    value = parseJson(text);
  } catch {
    return new Map();
  }
  return value instanceof Map ? value : new Map();
}

export function writeSettings(document) {
  const folder = settingsDir();
  fs.mkdirSync(folder, { recursive: true, mode: 0o700 });
  try {
    fs.chmodSync(folder, 0o700);
  } catch {
    // a folder made by someone else: the file itself is private anyway
  }
  const target = settingsPath();
  const temporary = `${target}.${process.pid}.tmp`;
  fs.rmSync(temporary, { force: true });
  const fd = fs.openSync(temporary, 'wx', 0o600);
  try {
    fs.fchmodSync(fd, 0o600);
    fs.writeSync(fd, jsonText(document));
    fs.fsyncSync(fd);
    fs.closeSync(fd);
    fs.renameSync(temporary, target);
  } catch (error) {
    try {
      fs.closeSync(fd);
    } catch {
      // already closed
    }
    fs.rmSync(temporary, { force: true });
    throw error;
  }
}

// The stored session of the runner, when there is one it could use.
export function storedPairing(document) {
  const url = document.get('url');
  const token = document.get('refresh_token');
  if (typeof url !== 'string' || typeof token !== 'string' || token === '') return null;
  return { url, refreshToken: token, anonKey: document.get('anon_key'), userId: document.get('user_id') };
}
