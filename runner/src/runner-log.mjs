// The runner log the desktop program shows the tail of: HOME/Library/Logs/vell-runner-app.log.
import fs from 'node:fs';
import path from 'node:path';

import { homeDir } from './settings-document.mjs';

export function logPath() {
  return path.join(homeDir(), 'Library', 'Logs', 'vell-runner-app.log');
}

export function logLine(date, text) {
  const time = date.toISOString().slice(11, 19);
  return `${time} runner: ${text}\n`;
}

// Whether standard error already goes to the log (the desktop program starts "run" so).
function stderrIsTheLog() {
  try {
    const err = fs.fstatSync(2);
    const log = fs.statSync(logPath());
    return err.dev === log.dev && err.ino === log.ino;
  } catch {
    return false;
  }
}

// One line to standard error and, once, to the log; a log that cannot be written is skipped.
export function report(text) {
  const line = logLine(new Date(), text);
  process.stderr.write(line);
  if (stderrIsTheLog()) return;
  try {
    fs.mkdirSync(path.dirname(logPath()), { recursive: true });
    fs.appendFileSync(logPath(), line);
  } catch {
    // logging never stops the runner
  }
}
