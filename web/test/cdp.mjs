// A small client of Chromium's DevTools protocol over --remote-debugging-pipe:
// the browser reads commands from its file descriptor 3 and writes answers
// and events to 4, each message JSON ended by a NUL byte. No network port,
// no package beyond Node itself.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export async function launch({ executable = '/usr/bin/chromium', width = 800, height = 900 } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'lorvane-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--no-first-run', '--no-default-browser-check',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-extensions', '--mute-audio', '--remote-debugging-pipe',
    `--user-data-dir=${profile}`, `--window-size=${width},${height}`,
  ];
  // Chromium's sandbox cannot run as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  args.push('about:blank');
  const child = spawn(executable, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
  let log = '';
  child.stderr.on('data', d => { log += d; });
  const browser = new Browser(child, child.stdio[3], child.stdio[4]);
  browser.profile = profile;
  browser.log = () => log;
  return browser;
}

class Browser {
  constructor(child, toBrowser, fromBrowser) {
    this.child = child;
    this.out = toBrowser;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    let buffer = Buffer.alloc(0);
    fromBrowser.on('data', chunk => {
      buffer = Buffer.concat([buffer, chunk]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const text = buffer.subarray(0, end).toString('utf8');
        buffer = buffer.subarray(end + 1);
        this.dispatch(JSON.parse(text));
      }
    });
    this.exited = new Promise(resolve => child.on('exit', resolve));
    this.exited.then(() => {
      for (const { reject } of this.waiting.values()) reject(new Error('the browser exited'));
      this.waiting.clear();
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const w = this.waiting.get(message.id);
      if (!w) return;
      this.waiting.delete(message.id);
      if (message.error) w.reject(new Error(`${w.method}: ${message.error.message}`));
      else w.resolve(message.result);
      return;
    }
    for (const l of [...this.listeners]) l(message);
  }

  send(method, params = {}, sessionId) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, method });
      this.out.write(JSON.stringify(message) + '\0');
    });
  }

  // Resolves with the first event of that name (and session) that passes test.
  event(method, sessionId, test = () => true) {
    return new Promise(resolve => {
      const l = m => {
        if (m.method === method && (!sessionId || m.sessionId === sessionId) && test(m.params)) {
          this.listeners.splice(this.listeners.indexOf(l), 1);
          resolve(m.params);
        }
      };
      this.listeners.push(l);
    });
  }

  on(listener) { this.listeners.push(listener); }

  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    return page;
  }

  async close() {
    try { await this.send('Browser.close'); } catch (e) { /* already gone */ }
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    await this.exited;
    clearTimeout(timer);
    rmSync(this.profile, { recursive: true, force: true });
  }
}

class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.console = [];
    browser.on(m => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Runtime.consoleAPICalled')
        this.console.push(m.params.args.map(a => a.value ?? a.description).join(' '));
      if (m.method === 'Runtime.exceptionThrown')
        this.console.push('exception: ' + (m.params.exceptionDetails.exception?.description ??
                                            m.params.exceptionDetails.text));
    });
  }

  send(method, params) { return this.browser.send(method, params, this.sessionId); }

  // Closes the tab as a user does (the page gets its pagehide), and
  // resolves once it is gone.
  async close() {
    const gone = this.browser.event('Target.detachedFromTarget', undefined, p => p.sessionId === this.sessionId);
    await this.browser.send('Target.closeTarget', { targetId: this.targetId });
    await gone;
  }

  async goto(url) {
    const loaded = this.browser.event('Page.loadEventFired', this.sessionId);
    await this.send('Page.navigate', { url });
    await loaded;
  }

  // The value of an expression (awaited when it is a promise).
  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate',
                              { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails)
      throw new Error(`${expression}: ${r.exceptionDetails.exception?.description ?? r.exceptionDetails.text}`);
    return r.result.value;
  }

  // Waits until the expression is true, polling the page; fails after
  // timeoutMs with what the page said.
  async until(expression, timeoutMs = 20000, what = expression) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      if (await this.evaluate(`!!(${expression})`)) return;
      if (Date.now() > deadline)
        throw new Error(`timed out waiting for ${what}\n${this.console.join('\n')}`);
      await new Promise(r => setTimeout(r, 20));
    }
  }
}
