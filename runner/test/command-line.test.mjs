// The runner script's command line, run as the desktop program and people run it, over a
// temporary HOME.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterEach, beforeEach, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { NOT_PAIRED } from '../src/commands.mjs';

const script = fileURLToPath(new URL('../vell-runner.mjs', import.meta.url));
let home;

beforeEach(() => {
  home = fs.mkdtempSync(path.join(os.tmpdir(), 'vell-runner-home-'));
});
afterEach(() => {
  fs.rmSync(home, { recursive: true, force: true });
});

const settingsFile = () => path.join(home, '.config', 'vell', 'runner.json');
const logFile = () => path.join(home, 'Library', 'Logs', 'vell-runner-app.log');

function runner(...args) {
  return spawnSync(process.execPath, [script, ...args], { env: { ...process.env, HOME: home }, encoding: 'utf8' });
}

function writeSettings(text) {
  fs.mkdirSync(path.dirname(settingsFile()), { recursive: true });
  fs.writeFileSync(settingsFile(), text);
}

test('key stores the trimmed key in the written form of the desktop program', () => {
  writeSettings('{"runner_id": "r-1", "big": 12345678901234567890, "providers": {"Zed": "z"}}');
  const result = runner('key', 'openai', '\u00a0 sk-secret \n');
  assert.equal(result.status, 0);
  assert.equal(result.stdout, 'stored the key openai\n');
  assert.ok(!result.stdout.includes('sk-secret') && !result.stderr.includes('sk-secret'));
  assert.equal(
    fs.readFileSync(settingsFile(), 'utf8'),
    '{\n  "big": 12345678901234567890,\n  "providers": {\n    "Zed": "z",\n    "openai": "sk-secret"\n  },\n  "runner_id": "r-1"\n}',
  );
  assert.equal(fs.statSync(settingsFile()).mode & 0o777, 0o600);
  assert.equal(fs.statSync(path.dirname(settingsFile())).mode & 0o777, 0o700);
  // No temporary file is left; the lock file stays, so every writer locks the same file.
  assert.deepEqual(fs.readdirSync(path.dirname(settingsFile())).sort(), ['runner.json', 'runner.json.lock']);
});

test('key with a blank value removes the key', () => {
  writeSettings('{"providers": {"openai": "sk", "notion": "n"}}');
  assert.equal(runner('key', 'openai', '   ').status, 0);
  assert.equal(fs.readFileSync(settingsFile(), 'utf8'), '{\n  "providers": {\n    "notion": "n"\n  }\n}');
});

test('key over a document it cannot read writes nothing over it', () => {
  for (const text of ['[]', '{"a": 1} trailing', '\ufeff{}', '{"refresh_token": "t",']) {
    writeSettings(text);
    const result = runner('key', 'notion', 'k');
    assert.equal(result.status, 1, text);
    assert.match(result.stderr, /runner\.json cannot be read \(.*\); nothing was written to it/, text);
    assert.equal(fs.readFileSync(settingsFile(), 'utf8'), text, text);
  }
});

test('key waits for the lock another writer holds', () => {
  writeSettings('{}');
  const order = path.join(home, 'order');
  const result = spawnSync('bash', ['-c', 'flock -x "$1" -c "sleep 0.5; echo holder >> $3" & sleep 0.1; node "$2" key openai k && echo key >> "$3"; wait',
    '_', `${settingsFile()}.lock`, script, order], { env: { ...process.env, HOME: home }, encoding: 'utf8' });
  assert.equal(result.status, 0, result.stderr);
  assert.equal(fs.readFileSync(order, 'utf8'), 'holder\nkey\n');
  assert.equal(fs.readFileSync(settingsFile(), 'utf8'), '{\n  "providers": {\n    "openai": "k"\n  }\n}');
});

test('register without a pairing fails with one line', () => {
  writeSettings('{"url": "http://127.0.0.1:54321", "refresh_token": ""}');
  for (const args of [['register', 'this-mac'], ['register', 'this-mac', '--space', '']]) {
    const result = runner(...args);
    assert.equal(result.status, 1);
    assert.equal(result.stderr, `${NOT_PAIRED}\n`);
  }
});

test('run without a pairing fails and appends its line to the runner log', () => {
  const result = runner('run');
  assert.equal(result.status, 1);
  assert.match(fs.readFileSync(logFile(), 'utf8'), new RegExp(`^\\d\\d:\\d\\d:\\d\\d runner: ${NOT_PAIRED}\\n$`));
});

test('a malformed command line answers the usage', () => {
  for (const args of [[], ['serve'], ['register'], ['register', 'n', '--space'], ['register', 'n', '-x', 's'], ['key', 'a'], ['run', 'x'], ['__proto__']]) {
    const result = runner(...args);
    assert.equal(result.status, 2, args.join(' '));
    assert.match(result.stderr, /^usage: vell-runner.mjs register/);
  }
});
