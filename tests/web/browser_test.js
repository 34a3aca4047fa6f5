// The web build in headless Chromium, driven through its DevTools protocol: the page served by
// demolition-services --web loads and opens the first stage, its first frames show the city (a screenshot
// that is not one flat colour), a touch held on the play area starts the level and drives the car, and
// after a reload the gold and the car are as the saves left them.
// Usage: node browser_test.js DEMOLITION_SERVICES WEB_FOLDER CONTENT_DIR [SCREENSHOT.png]
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const WebSocket = require('ws');

const [servicesExe, webFolder, contentDir, screenshotOut] = process.argv.slice(2);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'demolition-browser-'));
const children = [];
let failed = false;
let page = null;

function fail(message) {
  failed = true;
  throw new Error(message);
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitFor(what, test, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) fail(`timed out after ${seconds} s waiting for ${what}`);
    await sleep(100);
  }
}

function start(command, args) {
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  children.push(child);
  child.output = '';
  child.stdout.on('data', (d) => { child.output += d; });
  child.stderr.on('data', (d) => { child.output += d; });
  return child;
}

// --- A small DevTools client: one page, commands by id, events to listeners ---
class Page {
  constructor(socket) {
    this.socket = socket;
    this.nextId = 1;
    this.pending = new Map();
    this.console = [];
    socket.on('message', (data) => {
      const message = JSON.parse(data);
      if (message.id && this.pending.has(message.id)) {
        const { resolve, reject } = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (message.error) reject(new Error(JSON.stringify(message.error)));
        else resolve(message.result);
      } else if (message.method === 'Runtime.consoleAPICalled') {
        this.console.push(message.params.args.map((a) => a.value).join(' '));
      } else if (message.method === 'Runtime.exceptionThrown') {
        this.console.push('EXCEPTION ' + JSON.stringify(message.params.exceptionDetails));
      }
    });
  }
  send(method, params = {}) {
    const id = this.nextId++;
    this.socket.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }
  async evaluate(expression) {
    const result = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (result.exceptionDetails) fail('page script failed: ' + JSON.stringify(result.exceptionDetails));
    return result.result.value;
  }
  async state() {
    const text = await this.evaluate(
      "typeof Module !== 'undefined' && Module.calledRun ? UTF8ToString(Module._demolition_state()) : '{}'");
    return JSON.parse(text);
  }
  logged(pattern) { return this.console.some((line) => pattern.test(line)); }
}

async function main() {
  const services = start(servicesExe, ['--port', '0', '--web', webFolder, '--config',
    path.join(contentDir, 'remote_config.json'), '--data', path.join(work, 'services')]);
  const url = await waitFor('the services address', () => (services.output.match(/^http:\/\/127\.0\.0\.1:\d+/) || [])[0], 10);

  const profile = path.join(work, 'profile');
  const chromium = start('chromium', ['--headless=new', '--no-sandbox', '--no-first-run', '--disable-gpu-sandbox',
    '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
    '--window-size=540,960', '--remote-debugging-address=127.0.0.1', '--remote-debugging-port=0',
    `--user-data-dir=${profile}`, 'about:blank']);
  const portFile = path.join(profile, 'DevToolsActivePort');
  const port = await waitFor('Chromium', () => fs.existsSync(portFile) && fs.readFileSync(portFile, 'utf8').split('\n')[0], 30);
  const targets = await waitFor('the blank page', async () => {
    const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
    return list.find((t) => t.type === 'page');
  }, 10);
  const socket = new WebSocket(targets.webSocketDebuggerUrl, { perMessageDeflate: false });
  await new Promise((resolve, reject) => { socket.once('open', resolve); socket.once('error', reject); });
  page = new Page(socket);
  await page.send('Runtime.enable');
  await page.send('Page.enable');
  await page.send('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 1, mobile: true });
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });

  // 1. The page loads and opens the first stage; its frames show the city.
  await page.send('Page.navigate', { url: url + '/?permission=allow' });
  await waitFor('the first stage', async () => (await page.state()).stageReady, 120);
  await sleep(1500);
  const shot = await page.send('Page.captureScreenshot', { format: 'png' });
  if (screenshotOut) fs.writeFileSync(screenshotOut, Buffer.from(shot.data, 'base64'));
  const colours = await page.evaluate(`new Promise((resolve) => {
      const image = new Image();
      image.onload = () => {
        const canvas = document.createElement('canvas');
        canvas.width = image.width; canvas.height = image.height;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        const pixels = context.getImageData(0, 0, image.width, image.height).data;
        const seen = new Set();
        for (let i = 0; i < pixels.length; i += 4 * 7) seen.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
        resolve(seen.size);
      };
      image.src = 'data:image/png;base64,${shot.data}';
    })`);
  if (colours < 16) fail(`the first frames are nearly one flat colour (${colours} colours)`);
  console.log(`page loaded, stage 1 drawn (${colours} colours in the screenshot)`);

  // 2. A touch held on the play area starts the level and drives the car.
  const before = await page.state();
  const point = { x: 195, y: 420, id: 1 };
  await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
  for (let i = 0; i < 30; ++i) {
    await sleep(100);
    await page.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [point] });
  }
  const held = await page.state();
  await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  if (!held.running) fail('the held touch did not start the level: ' + JSON.stringify(held));
  const moved = Math.hypot(held.car[0] - before.car[0], held.car[2] - before.car[2]);
  if (!(moved > 0.5)) fail(`the car did not drive under the held touch (moved ${moved})`);
  console.log(`a held touch drove the car ${moved.toFixed(2)} units`);

  // 3. The bot plays until it has gold; the page goes out of sight (as when the player switches apps or
  //    closes the tab), which pauses the game and saves it; after a reload the gold and the car are as
  //    they were.
  await page.send('Page.navigate', { url: url + '/?autoplay&permission=allow' });
  await waitFor('the bot to earn gold', async () => (await page.state()).gold > 0, 400);
  const syncs = await page.evaluate('Module.demolitionSyncs || 0');
  await page.evaluate(`Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange')); true`);
  await waitFor('the saves to reach IndexedDB', () =>
    page.evaluate(`(Module.demolitionSyncs || 0) > ${syncs} && !Module.demolitionSyncRunning`), 30);
  const saved = await page.state();
  await sleep(500);
  await page.send('Page.navigate', { url: url + '/?permission=allow' });
  await waitFor('the reloaded stage', async () => (await page.state()).stageReady, 120);
  await sleep(1000);
  const restored = await page.state();
  const drift = Math.hypot(restored.car[0] - saved.car[0], restored.car[2] - saved.car[2]);
  if (restored.scene !== saved.scene || restored.gold !== saved.gold || restored.parts !== saved.parts || drift > 0.05) {
    fail(`after the reload the game is not as it was: before ${JSON.stringify(saved)}, after ${JSON.stringify(restored)}`);
  }
  console.log(`after a reload: stage ${restored.scene}, gold ${restored.gold}, ${restored.parts} parts, car in place`);
  const errors = page.console.filter((line) => /EXCEPTION|errored out|Aborted/.test(line));
  if (errors.length) fail('the page logged errors:\n' + errors.join('\n'));
  socket.close();
}

main()
  .catch((error) => {
    failed = true;
    console.error('FAILED: ' + error.message);
  })
  .finally(() => {
    for (const child of children) child.kill('SIGTERM');
    if (failed && page) console.error('the page logged:\n' + page.console.slice(-40).join('\n'));
    if (failed && children[0]) console.error('services output:\n' + children[0].output.slice(-2000));
    setTimeout(() => {
      fs.rmSync(work, { recursive: true, force: true });
      process.exit(failed ? 1 : 0);
    }, 500);
  });
