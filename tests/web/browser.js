// Headless Chromium for the web page's tests and benchmark: Debian's
// chromium, started with a fresh profile and driven over the DevTools
// protocol on a pipe (--remote-debugging-pipe: no port, no other package),
// and the site served from a local HTTP server on a free port.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
};

// Serves `root` on 127.0.0.1; resolves to {url, close}. Each request is
// logged in `requests`, so a test can see that nothing else was asked for.
function serve(root) {
  const requests = [];
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    requests.push(name);
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        requests,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

function findChromium() {
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('chromium is not on the PATH (scripts/setup installs Debian\'s chromium)');
}

class Browser {
  // `extraFlags`: e.g. --autoplay-policy=no-user-gesture-required.
  constructor(extraFlags = []) {
    this.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'korvane-chromium-'));
    const flags = [
      '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--mute-audio', `--user-data-dir=${this.profile}`, '--remote-debugging-pipe',
      ...extraFlags,
    ];
    // Chromium's sandbox refuses to run as root (CI runs as root).
    if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
    this.process = childProcess.spawn(findChromium(), flags, {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'],
    });
    this.stderr = '';
    this.process.stderr.on('data', (data) => { this.stderr += data; });
    this.toBrowser = this.process.stdio[3];
    this.fromBrowser = this.process.stdio[4];
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    let buffered = '';
    this.fromBrowser.on('data', (data) => {
      buffered += data.toString('utf8');
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        this.dispatch(message);
      }
    });
    this.exited = new Promise((resolve) => this.process.on('exit', resolve));
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiter = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (!waiter) return;
      if (message.error) {
        waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
      } else {
        waiter.resolve(message.result);
      }
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    this.toBrowser.write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => this.pending.set(id, {resolve, reject, method}));
  }

  // Resolves with the first event of `method` that `accept` takes.
  event(method, accept = () => true) {
    return new Promise((resolve) => {
      const listener = (message) => {
        if (message.method === method && accept(message.params, message)) {
          this.listeners.splice(this.listeners.indexOf(listener), 1);
          resolve(message.params);
        }
      };
      this.listeners.push(listener);
    });
  }

  // A new tab of `width` x `height` CSS pixels at `scale` device pixels each.
  async newPage({width = 1280, height = 800, scale = 1, touch = false} = {}) {
    const {targetId} = await this.send('Target.createTarget', {url: 'about:blank'});
    const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true});
    const page = new Page(this, sessionId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.send('Emulation.setDeviceMetricsOverride',
                    {width, height, deviceScaleFactor: scale, mobile: touch});
    if (touch) {
      await page.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
      await page.send('Emulation.setEmitTouchEventsForMouse', {enabled: true, configuration: 'mobile'});
    }
    return page;
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 2000))]);
    } catch (error) {
      // already gone
    }
    const timer = setTimeout(() => this.process.kill('SIGKILL'), 3000);
    await this.exited;
    clearTimeout(timer);
    fs.rmSync(this.profile, {recursive: true, force: true});
  }
}

// DOM `code`, `key` and Windows key code of the keys the tests type.
const kKeys = {
  Enter: {code: 'Enter', key: 'Enter', keyCode: 13, text: '\r'},
  ArrowUp: {code: 'ArrowUp', key: 'ArrowUp', keyCode: 38},
  ArrowDown: {code: 'ArrowDown', key: 'ArrowDown', keyCode: 40},
  Escape: {code: 'Escape', key: 'Escape', keyCode: 27},
  Backspace: {code: 'Backspace', key: 'Backspace', keyCode: 8},
};

function characterKey(character) {
  const upper = character.toUpperCase();
  if (/^[a-zA-Z]$/.test(character)) {
    return {code: 'Key' + upper, key: character, keyCode: upper.charCodeAt(0), text: character,
            shift: character !== character.toLowerCase()};
  }
  if (/^[0-9]$/.test(character)) {
    return {code: 'Digit' + character, key: character, keyCode: character.charCodeAt(0), text: character};
  }
  const punctuation = {
    ' ': ['Space', 32], '.': ['Period', 190], ',': ['Comma', 188], '-': ['Minus', 189],
    '@': ['Digit2', 50, true], '/': ['Slash', 191], ':': ['Semicolon', 186, true],
    '!': ['Digit1', 49, true], '\'': ['Quote', 222], '(': ['Digit9', 57, true],
    ')': ['Digit0', 48, true], '&': ['Digit7', 55, true], '+': ['Equal', 187, true],
    // As a French keyboard types it: the layout's character on the US 2 key.
    'é': ['Digit2', 50],
  };
  const entry = punctuation[character];
  if (!entry) throw new Error(`no key for ${JSON.stringify(character)}`);
  return {code: entry[0], key: character, keyCode: entry[1], text: character, shift: !!entry[2]};
}

class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  async navigate(url) {
    const loaded = this.browser.event('Page.loadEventFired', (params, message) =>
      message.sessionId === this.sessionId);
    await this.send('Page.navigate', {url});
    await loaded;
  }

  // The value of `expression` (awaited when it is a promise), by value.
  async evaluate(expression) {
    const {result, exceptionDetails} = await this.send('Runtime.evaluate',
        {expression, returnByValue: true, awaitPromise: true});
    if (exceptionDetails) {
      throw new Error(`${expression}: ${exceptionDetails.exception ?
        exceptionDetails.exception.description : exceptionDetails.text}`);
    }
    return result.value;
  }

  // Polls `expression` until it is true, or fails after `timeoutMs`.
  async until(expression, timeoutMs = 20000, what = expression) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      if (await this.evaluate(expression)) return;
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
      await new Promise((r) => setTimeout(r, 10));
    }
  }

  // One key pressed and let go, as the keyboard sends it (`ctrl`: held with Ctrl).
  async press(name, {ctrl = false} = {}) {
    const key = kKeys[name] || characterKey(name);
    const modifiers = (ctrl ? 2 : 0) | (key.shift ? 8 : 0);
    const common = {code: key.code, key: key.key, windowsVirtualKeyCode: key.keyCode,
                    nativeVirtualKeyCode: key.keyCode, modifiers};
    const text = ctrl ? undefined : key.text;
    await this.send('Input.dispatchKeyEvent',
                    {type: text ? 'keyDown' : 'rawKeyDown', text, unmodifiedText: text, ...common});
    await this.send('Input.dispatchKeyEvent', {type: 'keyUp', ...common});
  }

  // A tap of a finger on the middle of the element `selector`.
  async tap(selector) {
    const box = await this.evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)})
      .getBoundingClientRect(); return {x: r.x + r.width / 2, y: r.y + r.height / 2}; })()`);
    await this.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [box]});
    await this.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  }

  async screenshot(file) {
    const {data} = await this.send('Page.captureScreenshot', {format: 'png'});
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
  }
}

module.exports = {Browser, serve};
