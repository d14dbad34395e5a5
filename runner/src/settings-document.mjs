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

const SIZE_LIMIT = 16 * 1024 * 1024;

// The document for a change: a missing file is the empty document; one that cannot be read as
// a JSON object is an error, so that nothing is written over it.
export function readSettingsForChange() {
  const target = settingsPath();
  let bytes;
  try {
    const info = fs.statSync(target);
    if (!info.isFile()) throw new Error('not a regular file');
    if (info.size > SIZE_LIMIT) throw new Error('larger than 16 MiB');
    bytes = fs.readFileSync(target);
  } catch (error) {
    if (error.code === 'ENOENT') return new Map();
    throw unreadable(error.code ? error.message.split(',')[0] : error.message);
  }
  let value;
  try {
    const text = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
    value = parseJson(text);
  } catch (error) {
    throw unreadable(error instanceof SyntaxError ? error.message : 'not valid UTF-8');
  }
  if (!(value instanceof Map)) throw unreadable('not a JSON object');
  return value;
}

function unreadable(why) {
  return new Error(`${settingsPath()} cannot be read (${why}); nothing was written to it: repair the file or move it away, then try again`);
}

// The document as a Map; anything unreadable reads as the empty document.
export function readSettings() {
  try {
    return readSettingsForChange();
  } catch {
    return new Map();
  }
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

// Unicode white space, as the desktop program trims keys (String.prototype.trim differs).
const EDGE_SPACE = /^[\t\n\v\f\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+|[\t\n\v\f\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+$/g;

export function trimKey(value) {
  return value.replace(EDGE_SPACE, '');
}

// A provider key of the document: a text that is not blank, trimmed; else null.
export function providerKey(document, name) {
  const providers = document.get('providers');
  if (!(providers instanceof Map)) return null;
  const value = providers.get(name);
  if (typeof value !== 'string') return null;
  const key = trimKey(value);
  return key === '' ? null : key;
}
