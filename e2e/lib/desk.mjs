// A user at a launched program's X display: keys and menu choices through the X server
// (xdotool), as a person's would, so they pass through the window's menu accelerators.
//
//   const desk = new Desk(program);
//   await desk.focusWindow();          // the program's first visible window
//   await desk.keys('ctrl+comma');     // Settings… by its accelerator
import { execFileSync } from 'node:child_process';
import { setTimeout as sleep } from 'node:timers/promises';

export class Desk {
  constructor(program) {
    this.display = program.display;
  }

  xdotool(...args) {
    return execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: this.display }, encoding: 'utf8' }).trim();
  }

  async focusWindow() {
    const id = this.xdotool('search', '--onlyvisible', '--name', 'Vell').split('\n').filter(Boolean)[0];
    if (!id) throw new Error('no visible window of the program');
    this.xdotool('windowfocus', '--sync', id);
    await sleep(300);
  }

  async keys(...keys) {
    for (const key of keys) {
      this.xdotool('key', '--clearmodifiers', key);
      await sleep(250);
    }
  }
}
