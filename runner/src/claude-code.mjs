// Claude Code on this device: the command-line tool "claude", looked up on PATH, asked once
// in print mode with the whole conversation on its input.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { ProviderError } from './provider-http.mjs';

export function findCommand(name, pathText = process.env.PATH ?? '') {
  for (const folder of pathText.split(':')) {
    if (folder === '') continue;
    const candidate = path.join(folder, name);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      if (fs.statSync(candidate).isFile()) return candidate;
    } catch {
      // not here
    }
  }
  return null;
}

// The installed version, for the runner's capabilities ("claude"), or null.
export function claudeCodeVersion() {
  const command = findCommand('claude');
  if (!command) return null;
  const result = spawnSync(command, ['--version'], { encoding: 'utf8', timeout: 5000 });
  const version = /\d+(\.\d+)+/.exec(result.stdout ?? '');
  return result.status === 0 && version ? version[0] : null;
}

function promptOf(conversation) {
  const turns = conversation.turns.map((t) => (t.role === 'assistant' ? `You: ${t.content}` : t.content));
  return `${conversation.system}\n\nThe thread so far:\n\n${turns.join('\n\n')}\n\nWrite your answer to the last message.`;
}

export function askClaudeCode({ model, conversation, timeoutMs }) {
  const command = findCommand('claude');
  if (!command) {
    throw new ProviderError('Claude Code is not installed on this device: the command "claude" is not on the runner\'s PATH');
  }
  const args = ['-p', '--output-format', 'text', ...(model ? ['--model', model] : [])];
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ['pipe', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new ProviderError(`Claude Code did not answer within ${Math.round(timeoutMs / 1000)} s`));
    }, timeoutMs);
    child.stdout.on('data', (chunk) => (out += chunk));
    child.stderr.on('data', (chunk) => (err += chunk));
    child.once('error', (error) => {
      clearTimeout(timer);
      reject(new ProviderError(`Claude Code could not be started: ${error.message}`));
    });
    child.once('close', (code) => {
      clearTimeout(timer);
      if (code !== 0) return reject(new ProviderError(`Claude Code failed (exit ${code})${err.trim() ? `: ${err.trim().slice(0, 300)}` : ''}`));
      if (out.trim() === '') return reject(new ProviderError('the model answered with an empty reply'));
      resolve(out.trim());
    });
    child.stdin.on('error', () => {});
    child.stdin.end(promptOf(conversation));
  });
}
