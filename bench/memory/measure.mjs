// PSS (proportional set size, so shared pages count once) summed over the UI process, the
// network process and every page process, 12 s after the start, when the pages have settled.
// The program opens its windows from a saved layout; the bare program takes the count.
import { spawn } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { startDisplay, temporaryHome } from '../../e2e/lib/harness.mjs';

const root = resolve(fileURLToPath(import.meta.url), '../../..');
const buildDir = process.env.VELL_BUILD_DIR ?? join(root, 'build/native');
const rounds = Number(process.argv[2] ?? 3);
const settle = 12000;

const status = (pid) => { try { return readFileSync(`/proc/${pid}/status`, 'utf8'); } catch { return ''; } };
const parentOf = (pid) => Number(status(pid).match(/^PPid:\s+(\d+)/m)?.[1] ?? 0);
const pssKib = (pid) => { try { return Number(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+)/m)[1]); } catch { return 0; } };

// The measured binary's process and every process below it (the session bus above it is not).
function treePss(rootPid, binary) {
  const pids = readdirSync('/proc').filter((entry) => /^\d+$/.test(entry)).map(Number);
  const top = pids.find((pid) => {
    try { return parentOfChain(pid, rootPid) && readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0] === binary; } catch { return false; }
  });
  if (!top) throw new Error(`${binary} is not running`);
  return pids.filter((pid) => pid === top || parentOfChain(pid, top)).reduce((sum, pid) => sum + pssKib(pid), 0) / 1024;
}
function parentOfChain(pid, ancestor) {
  for (let at = parentOf(pid); at > 1; at = parentOf(at)) if (at === ancestor) return true;
  return false;
}

async function measure(which, windows) {
  const display = await startDisplay();
  const home = temporaryHome();
  const binary = which === 'program' ? join(buildDir, 'vell') : join(buildDir, 'bench_memory_bare');
  const args = which === 'program' ? [] : [String(windows)];
  if (which === 'program') {
    const open = Array.from({ length: windows }, (_, i) => ({ label: `vell-${i + 1}`, thread: null, x: 20 * i, y: 20 * i, width: 900, height: 700 }));
    mkdirSync(join(home.home, '.config', 'app.vell.desktop'), { recursive: true });
    writeFileSync(join(home.home, '.config', 'app.vell.desktop', 'windows.json'), JSON.stringify({ open, last: null }));
  }
  const child = spawn('dbus-run-session', ['--', binary, ...args], {
    env: { ...process.env, ...home.env, DISPLAY: display.display, GDK_BACKEND: 'x11', NO_AT_BRIDGE: '1' },
    stdio: 'ignore',
    detached: true,
  });
  try {
    await sleep(settle);
    return treePss(child.pid, binary);
  } finally {
    try { process.kill(-child.pid, 'SIGKILL'); } catch { /* gone */ }
    await display.stop();
    home.remove();
  }
}

const median = (values) => { const s = [...values].sort((a, b) => a - b); const m = s.length >> 1; return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
const figures = { program: { 1: [], 6: [] }, bare: { 1: [], 6: [] } };
for (let round = 0; round < rounds; round++) {
  const order = round % 2 ? ['bare', 'program'] : ['program', 'bare'];
  for (const windows of [6, 1]) for (const which of order) figures[which][windows].push(await measure(which, windows));
}
for (const windows of [6, 1]) {
  const program = median(figures.program[windows]);
  const bare = median(figures.bare[windows]);
  const goal = windows === 6 ? 'goal ≤ 260 MiB, ratio ≤ 1.05' : 'goal ≤ 160 MiB';
  console.log(`(e) PSS of ${windows} window${windows === 1 ? '' : 's'}: program ${program.toFixed(0)} MiB, bare ${bare.toFixed(0)} MiB, ` +
    `ratio ${(program / bare).toFixed(3)} (${goal}; ${rounds} rounds, medians)`);
}
