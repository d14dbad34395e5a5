// The launched program's own process, found by the exit file its wrapper was given: its pid
// and its environment (the session bus and display the driver gave it).
import { execFileSync } from 'node:child_process';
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

// Where the program's windows titled "Vell" stand, as "WxH+X+Y", sorted (GTK's leader window
// has another title). The driver's own view of a process the driver started stands at +0+0.
export function windowPlaces(display) {
  const tree = execFileSync('xwininfo', ['-root', '-tree', '-display', display]).toString();
  return [...tree.matchAll(/^\s+0x[0-9a-f]+ "Vell": \("vell" "Vell"\)\s+(\S+)/gm)].map(([, place]) => place).sort();
}
