// The launched program's own process, found by the exit file its wrapper was given: its pid
// and its environment (the session bus and display the driver gave it).
import { readFileSync, readdirSync, readlinkSync } from 'node:fs';
import { basename } from 'node:path';

export function programProcess(program) {
  for (const pid of readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    let environment;
    let exe;
    try {
      environment = readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0');
      exe = readlinkSync(`/proc/${pid}/exe`);
    } catch {
      continue;
    }
    if (!environment.includes(`VELL_E2E_EXIT_FILE=${program.exitFile}`)) continue;
    if (basename(exe).replace(/ \(deleted\)$/, '') !== 'vell') continue;  // not the wrapper script
    const env = Object.fromEntries(environment.filter(Boolean).map((entry) => {
      const at = entry.indexOf('=');
      return [entry.slice(0, at), entry.slice(at + 1)];
    }));
    return { pid: Number(pid), env };
  }
  throw new Error('the program process cannot be found');
}
