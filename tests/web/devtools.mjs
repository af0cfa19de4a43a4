// Debian's chromium, headless, driven over the DevTools protocol on a pipe: no package needed.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// chromium on PATH, or the one DOSVGA_CHROMIUM names.
export function chromiumPath() {
  return process.env.DOSVGA_CHROMIUM || 'chromium';
}

export class Browser {
  static async launch() {
    const profile = mkdtempSync(join(tmpdir(), 'dosvga-chromium-'));
    const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--remote-debugging-pipe', `--user-data-dir=${profile}`, '--window-size=1024,768'];
    if (process.getuid?.() === 0) flags.push('--no-sandbox');
    const child = spawn(chromiumPath(), flags, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const browser = new Browser(child, profile);
    await browser.send('Browser.getVersion');
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.stderr = '';
    child.stderr.on('data', (data) => { this.stderr += data; });
    let buffer = '';
    child.stdio[4].on('data', (data) => {
      buffer += data;
      let end;
      while ((end = buffer.indexOf('\0')) >= 0) {
        this.receive(JSON.parse(buffer.slice(0, end)));
        buffer = buffer.slice(end + 1);
      }
    });
    this.exited = new Promise((resolve) => child.on('exit', resolve));
    this.exited.then(() => {
      for (const { reject } of this.pending.values()) {
        reject(new Error(`chromium ended: ${this.stderr.trim().split('\n').pop()}`));
      }
    });
  }

  receive(message) {
    if (message.id && this.pending.has(message.id)) {
      const { resolve, reject } = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (message.error) reject(new Error(`${message.error.message} (${message.error.code})`));
      else resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    this.child.stdio[3].write(JSON.stringify({ id, method, params, sessionId }) + '\0');
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }

  // A page of `width` x `height` CSS pixels; `phone` emulates a phone's screen (its viewport
  // taken from the page, three device pixels to a CSS pixel, touch).
  async newPage(width, height, { phone = false } = {}) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.send('Emulation.setFocusEmulationEnabled', { enabled: true });
    await page.send('Emulation.setDeviceMetricsOverride',
      { width, height, deviceScaleFactor: phone ? 3 : 1, mobile: phone });
    if (phone) await page.send('Emulation.setTouchEmulationEnabled', { enabled: true });
    return page;
  }

  // The processor time (user and system, in seconds) that chromium and all its processes
  // have used so far.
  cpuSeconds() {
    const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK']));
    const processes = new Map();  // pid -> { parent, ticks }
    for (const entry of readdirSync('/proc')) {
      if (!/^\d+$/.test(entry)) continue;
      try {
        const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
        // After the command's name in parentheses: state, parent, ..., utime (14), stime (15).
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        processes.set(Number(entry), { parent: Number(fields[1]),
                                       ticks: Number(fields[11]) + Number(fields[12]) });
      } catch {
        // gone meanwhile
      }
    }
    const ours = new Set([this.child.pid]);
    for (let grown = true; grown;) {
      grown = false;
      for (const [pid, { parent }] of processes) {
        if (!ours.has(pid) && ours.has(parent)) {
          ours.add(pid);
          grown = true;
        }
      }
    }
    let ticks = 0;
    for (const pid of ours) ticks += processes.get(pid)?.ticks ?? 0;
    return ticks / ticksPerSecond;
  }

  async close() {
    await this.send('Browser.close').catch(() => {});
    await this.exited;
    rmSync(this.profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
  }
}

export class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate',
      { expression, returnByValue: true, awaitPromise: true });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
    return result.value;
  }

  // Polls `expression` until it is true (while the page is still loading it may throw);
  // throws after `seconds`.
  async waitFor(expression, seconds) {
    const deadline = Date.now() + seconds * 1000;
    for (;;) {
      if (await this.evaluate(expression).catch(() => false)) return;
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${expression}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  // A real key press and release, as the keyboard sends them to the focused element.
  async press(code, key, keyCode) {
    for (const type of ['keyDown', 'keyUp']) {
      await this.send('Input.dispatchKeyEvent',
        { type, code, key, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode });
    }
  }
}
