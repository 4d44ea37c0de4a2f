// The page in a real browser: serves the site on 127.0.0.1, drives headless
// Chromium through its DevTools protocol, and checks each picture against
// the native program's scripted run of the same keys (-vclock -keys), which
// draws the same frame: everything below the status line must be the same,
// pixel for pixel.
//
//   node web/test/browser_test.mjs SITE_DIR NATIVE_RUN_DIR
//
// Waits follow the calculator's own tick count (emulated time), so a slow
// or loaded machine only makes the run longer. Prints one line per check
// and a summary "web: N passed, M failed"; exits with 1 when any failed.
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { launch } from './cdp.mjs';
import { serve } from './serve.mjs';
import { framedTailCalls } from './wasm_frames.mjs';

const [siteArg, runArg] = process.argv.slice(2);
if (!siteArg || !runArg) {
  console.error('usage: node web/test/browser_test.mjs SITE_DIR NATIVE_RUN_DIR');
  process.exit(2);
}
const site = resolve(siteArg);
const runDir = resolve(runArg);
const work = mkdtempSync(join(tmpdir(), 'lorvane-web-test-'));

// ---- The native program's reference pictures ------------------------------------

// Runs the program headless in a folder of its own on the emulated clock,
// from a given ti86.sta when there is one; returns the folder, which holds
// shot.png (and ti86.sta when saved).
function nativeRun(name, keys, ticks, { save = false, state = null } = {}) {
  const folder = join(work, name);
  spawnSync('mkdir', ['-p', folder]);
  // The page's picture, whose guide has only the page's keys.
  copyFileSync(join(runDir, 'ti86.rom'), join(folder, 'ti86.rom'));
  copyFileSync(join(runDir, 'lcd-page.pcx'), join(folder, 'lcd.pcx'));
  if (state) copyFileSync(state, join(folder, 'ti86.sta'));
  const args = ['-vclock', '-keys', keys, '-ticks', String(ticks), '-shot', 'shot.png'];
  if (!save) args.push('-nosave');
  const r = spawnSync(join(runDir, 'lorvane'), args, {
    cwd: folder, env: { ...process.env, SDL_VIDEODRIVER: 'dummy' }, timeout: 60000, encoding: 'utf8',
  });
  if (r.status !== 0 || !existsSync(join(folder, 'shot.png')))
    throw new Error(`native run ${name} failed (${r.status}): ${r.stdout}${r.stderr}`);
  return folder;
}

// ---- Driving the page ----------------------------------------------------------------

const ticks = page => page.evaluate('lorvane.ticks()');

// Waits until the calculator has run n more ticks.
async function wait(page, n) {
  const t = await ticks(page);
  await page.until(`lorvane.ticks() >= ${t + n}`, 30000, `${n} ticks`);
}

async function startPage(page, url) {
  await page.goto(url);
  await page.until('window.lorvane && lorvane.ticks() >= 0', 30000, 'the calculator to start');
}

// A PC key held for 3 ticks and let go for 6, as a typist would.
async function typeKey(page, code) {
  await page.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', code, key: code });
  await wait(page, 3);
  await page.send('Input.dispatchKeyEvent', { type: 'keyUp', code, key: code });
  await wait(page, 6);
}

// The page's clock stopped where it is (frames run no ticks), moved on by
// a number of ticks, and given back.
async function freezeClock(page) {
  await page.evaluate(`new Promise(done => {
    const at = performance.now();
    performance.now = () => at + (lorvane.clockMoved || 0);
    lorvane.clockMoved = 0;
    requestAnimationFrame(() => requestAnimationFrame(done));
  })`);
}
async function moveClock(page, ticksOn) {
  const t = await ticks(page);
  await page.evaluate(`lorvane.clockMoved += ${ticksOn * 5}`);
  await page.until(`lorvane.ticks() >= ${t + ticksOn}`, 30000, `${ticksOn} ticks`);
}
async function thawClock(page) {
  await page.evaluate('delete performance.now');
}

// A key of the picture, by its legend, clicked with the mouse or tapped
// with a finger.
async function clickKey(page, legend, tap = false) {
  const at = await page.evaluate(`(() => {
    const k = lorvane.keys.find(k => k.legend === ${JSON.stringify(legend)});
    if (!k) return null;
    const box = document.getElementById('screen').getBoundingClientRect();
    return { x: box.left + (k.x + k.w / 2) * box.width / 640,
             y: box.top + (k.y + k.h / 2) * box.height / 480 };
  })()`);
  if (!at) throw new Error(`no key "${legend}" on the picture`);
  if (tap) {
    await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: at.x, y: at.y }] });
    await wait(page, 3);
    await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await wait(page, 6);
    return;
  }
  const mouse = { x: at.x, y: at.y, button: 'left', clickCount: 1 };
  await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: at.x, y: at.y });
  await page.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...mouse });
  await wait(page, 3);
  await page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...mouse });
  await wait(page, 6);
}

// An expression for the page: the pixels of a native 640 x 480 PNG, as
// the ImageData of a canvas of the page's own.
function pngPixels(png) {
  const data = readFileSync(png).toString('base64');
  return `(async () => {
    const img = new Image();
    img.src = 'data:image/png;base64,${data}';
    await img.decode();
    const ref = document.createElement('canvas');
    ref.width = 640;
    ref.height = 480;
    const rc = ref.getContext('2d');
    rc.drawImage(img, 0, 0);
    return { size: img.width + 'x' + img.height, pixels: rc.getImageData(0, 0, 640, 480).data };
  })()`;
}

// How the canvas differs from a native PNG below the status line (rows 9
// on): pixels that differ, and how many of them are in the LCD.
function compare(page, png) {
  return page.evaluate(`(async () => {
    const { size, pixels: want } = await ${pngPixels(png)};
    const got = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
    let differ = 0, lcd = 0;
    for (let y = 9; y < 480; y++)
      for (let x = 0; x < 640; x++) {
        const i = 4 * (y * 640 + x);
        if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2]) {
          differ++;
          if (x >= 256 && x < 384 && y >= 208 && y < 272) lcd++;
        }
      }
    return { size, differ, lcd };
  })()`);
}

async function expectScreen(page, png, what) {
  const r = await compare(page, png);
  if (r.size !== '640x480' || r.differ !== 0)
    throw new Error(`${what}: ${r.differ} pixels differ (${r.lcd} in the LCD), native picture ${r.size}`);
}

async function shoot(page, name) {
  const shot = await page.send('Page.captureScreenshot', { format: 'png' });
  const file = join(work, name);
  (await import('node:fs')).writeFileSync(file, Buffer.from(shot.data, 'base64'));
  return file;
}

// Gives the page a file as a user does: dropped from the desktop, or
// picked with "Load ROM" or "Load state" (input: the id of its file input);
// resolves once the page has dealt with it, with what the page says.
async function giveFile(page, file, input = null) {
  const before = await page.evaluate('lorvane.loads');
  if (input) {
    const { root } = await page.send('DOM.getDocument', { depth: 0 });
    const { nodeId } = await page.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#' + input });
    await page.send('DOM.setFileInputFiles', { nodeId, files: [file] });
  } else {
    const data = { items: [], files: [file], dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop'])
      await page.send('Input.dispatchDragEvent', { type, x: 100, y: 100, data });
  }
  await page.until(`lorvane.loads > ${before}`, 30000, `the page to take ${file}`);
  return page.evaluate("document.getElementById('message').textContent");
}

// Gives the page a file that must start the calculator.
async function startFile(page, file, input = null) {
  const before = await page.evaluate('lorvane.starts');
  const said = await giveFile(page, file, input);
  if ((await page.evaluate('lorvane.starts')) <= before) throw new Error(`${file} did not start: ${said}`);
  return said;
}

// Clicks a button of the page and resolves with the path of the file it
// downloaded.
async function download(page, button, folder, act = () =>
    page.evaluate(`document.getElementById(${JSON.stringify(button)}).click()`)) {
  const begun = browser.event('Browser.downloadWillBegin');
  // Any download's end, listened for at once: a small one may end in the
  // same breath as it begins.
  const ends = new Map();
  const ended = new Promise(resolve => browser.on(m => {
    if (m.method !== 'Browser.downloadProgress' || m.params.state === 'inProgress') return;
    ends.set(m.params.guid, true);
    resolve();
  }));
  await act();
  const { guid, suggestedFilename } = await Promise.race([
    begun, new Promise((_, fail) => setTimeout(() => fail(new Error(`${button}: no download began`)), 30000))]);
  const deadline = Date.now() + 30000;
  while (!ends.has(guid)) {
    if (Date.now() > deadline) throw new Error(`${button}: the download did not end`);
    await Promise.race([ended, new Promise(r => setTimeout(r, 50))]);
  }
  const file = join(folder, suggestedFilename);
  if (!existsSync(file)) throw new Error(`${button}: ${suggestedFilename} was not written`);
  return file;
}

// The LCD's 128 x 64 pixels as the canvas shows them, in the picture or in
// the LCD view (the LCD with a border of one of its pixels, at the bottom of
// the canvas, whole pixels of the canvas each).
const lcdOf = `(() => {
  const c = document.getElementById('screen');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const big = c.width !== 640;
  const s = big ? c.width / 130 : 1, top = big ? c.height - 66 * s : 207, left = big ? 0 : 255;
  const out = [];
  for (let r = 0; r < 64; r++)
    for (let col = 0; col < 128; col++) {
      const i = 4 * ((top + s + r * s) * c.width + left + s + col * s);
      out.push(d[i], d[i + 1], d[i + 2]);
    }
  return { width: c.width, height: c.height, lcd: out.join(',') };
})()`;

// The LCD of a native PNG, read in the page as lcdOf reads the canvas.
function nativeLcd(page, png) {
  return page.evaluate(`(async () => {
    const { pixels } = await ${pngPixels(png)};
    const out = [];
    for (let r = 0; r < 64; r++)
      for (let col = 0; col < 128; col++) {
        const i = 4 * ((208 + r) * 640 + 256 + col);
        out.push(pixels[i], pixels[i + 1], pixels[i + 2]);
      }
    return out.join(',');
  })()`);
}

// Shows the page in a viewport of that size, as a screen of it would: a
// window narrower than headless Chromium allows is emulated.
async function viewport(page, width, height, ratio = 1) {
  await page.send('Emulation.setDeviceMetricsOverride',
                  { width, height, deviceScaleFactor: ratio, mobile: width < 600 });
  await page.until(`innerWidth === ${width} && innerHeight === ${height}`, 30000, `a ${width} x ${height} viewport`);
  await wait(page, 10);  // a frame or more in the new layout
}

// What of the page lies outside the viewport: the buttons and keys that do
// not show whole, and whether the page scrolls.
const outOfSight = `(() => {
  const out = [];
  const inside = e => {
    const r = e.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && r.left >= 0 && r.top >= 0 &&
           r.right <= innerWidth && r.bottom <= innerHeight;
  };
  for (const e of document.querySelectorAll('#controls > *'))
    if (!inside(e)) out.push(e.textContent.trim());
  const phone = document.body.classList.contains('phone');
  if (phone) {
    for (const e of document.querySelectorAll('.key'))
      if (!inside(e)) out.push('key ' + e.dataset.legend);
  } else if (!inside(document.getElementById('screen'))) {
    out.push('the picture');
  }
  if (document.documentElement.scrollHeight > innerHeight || document.documentElement.scrollWidth > innerWidth)
    out.push('(the page scrolls)');
  return out;
})()`;

// ---- The checks ----------------------------------------------------------------------

const results = [];
async function check(name, body) {
  try {
    await body();
    results.push(true);
    console.log(`web: ok     ${name}`);
  } catch (e) {
    results.push(false);
    console.log(`web: FAILED ${name}\n${e.stack || e}`);
  }
}

const { server, url } = await serve(site);
const browser = await launch();
let page = null;
try {
  page = await browser.newPage();

  await check('the page starts the calculator and draws its picture', async () => {
    const started = Date.now();
    await startPage(page, url);
    await page.until('lorvane.firstFrameMs !== null', 30000, 'the first frame');
    const first = await page.evaluate('lorvane.firstFrameMs');
    console.log(`web: first LCD frame ${first.toFixed(0)} ms after the page opened ` +
                `(${Date.now() - started} ms with the browser's start)`);
  });

  await check('a frame after ten minutes away runs a tenth of a second at most', async () => {
    // The page's clock jumps ten minutes between two frames, as it does for
    // a tab that was hidden; the next frames may run their own time and
    // the tenth of a second, never the 120,000 ticks of the ten minutes.
    const ran = await page.evaluate(`new Promise(done => {
      const clock = performance.now;
      let away = 0;
      performance.now = () => clock.call(performance) + away;
      requestAnimationFrame(() => {
        const before = lorvane.ticks();
        away = 600000;
        requestAnimationFrame(() => requestAnimationFrame(() => {
          const ran = lorvane.ticks() - before;
          performance.now = clock;  // and back: a clock that goes back runs nothing
          done(ran);
        }));
      });
    })`);
    if (ran > 100) throw new Error(`${ran} ticks ran in the two frames after the jump`);
    await wait(page, 10);
  });

  await check('"12+30" and Enter typed on the keyboard show the native program\'s picture', async () => {
    const native = nativeRun('sum', '{wait 50}12+30{ENTER}{wait 40}', 200);
    await page.until('lorvane.ticks() >= 50', 30000, 'the calculator to settle');
    for (const code of ['Digit1', 'Digit2', 'Equal', 'Digit3', 'Digit0', 'Enter'])
      await typeKey(page, code);
    await wait(page, 40);
    await shoot(page, 'sum.png');
    await expectScreen(page, join(native, 'shot.png'), '12+30');
  });

  await check('a second sum clicked and tapped on the picture\'s keys', async () => {
    const native = nativeRun('clicked', '{wait 50}12+30{ENTER}{wait 10}7*6{ENTER}{wait 40}', 300);
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
    for (const [legend, tap] of [['7', false], ['x', true], ['6', false], ['ENTER', true]])
      await clickKey(page, legend, tap);
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: false });
    await wait(page, 40);
    await shoot(page, 'clicked.png');
    await expectScreen(page, join(native, 'shot.png'), '7x6');
  });

  await check('characters typed (Shift+8 is *) and a pasted text type on the calculator', async () => {
    const native = nativeRun('typed',
      '{wait 50}12+30{ENTER}{wait 10}7*6{ENTER}{wait 10}3*3{ENTER}{wait 10}2+2{ENTER}{wait 40}', 400);
    for (const [code, key] of [['Digit3', '3'], ['Digit8', '*'], ['Digit3', '3'], ['Enter', 'Enter']]) {
      await page.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', code, key });
      await wait(page, 3);
      await page.send('Input.dispatchKeyEvent', { type: 'keyUp', code, key });
      await wait(page, 6);
    }
    await page.evaluate(`(() => {
      const data = new DataTransfer();
      data.setData('text/plain', '2+2{ENTER}');
      document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data }));
    })()`);
    await wait(page, 80);
    await expectScreen(page, join(native, 'shot.png'), '3*3 and 2+2');
  });

  await check('a ROM image dropped on the page starts afresh', async () => {
    const native = nativeRun('fresh', '{wait 60}', 60);
    await startFile(page, join(runDir, 'ti86.rom'));
    await wait(page, 60);
    await expectScreen(page, join(native, 'shot.png'), 'dropped ROM');
  });

  await check('"Load ROM" starts the image afresh, with the program\'s size warning', async () => {
    const native = nativeRun('loaded', '{wait 60}', 60);
    for (const code of ['Digit7', 'Enter']) await typeKey(page, code);
    await startFile(page, join(runDir, 'ti86.rom'), 'rom-file');
    await wait(page, 60);
    await expectScreen(page, join(native, 'shot.png'), 'the loaded built-in ROM');
    // Any other size starts too, as the program takes it, and the page
    // says what the program says about it.
    const short = join(work, 'short.rom');
    (await import('node:fs')).writeFileSync(short, Buffer.alloc(1000, 0x76));  // HALT, HALT, ...
    const said = await startFile(page, short, 'rom-file');
    if (said !== 'short.rom: 1000 bytes; a TI-86 ROM image has 262144 bytes (loaded as it is)')
      throw new Error(`the page said ${JSON.stringify(said)}`);
    await wait(page, 10);
  });

  await check('a dropped state of random bytes resumes, and the warning names the file and "Start afresh"', async () => {
    const noise = join(work, 'noise.sta');
    const bytes = Buffer.alloc(0x60013);
    for (let i = 0, x = 7; i < bytes.length; i++) bytes[i] = (x = (Math.imul(x, 1103515245) + 12345) >>> 0) >>> 24;
    (await import('node:fs')).writeFileSync(noise, bytes);
    const said = await startFile(page, noise);
    if (!said.startsWith('noise.sta: its memory looks like random bytes') || said.includes('-fresh') ||
        !said.includes('"Start afresh"'))
      throw new Error(`the page said ${JSON.stringify(said)}`);
    await wait(page, 10);
  });

  let stateShot = null;
  await check('a state file saved by the program resumes in the page', async () => {
    const native = nativeRun('state', '{wait 50}5*5{ENTER}{wait 40}', 200, { save: true });
    stateShot = join(native, 'shot.png');
    await startFile(page, join(native, 'ti86.sta'), 'state-file');
    await wait(page, 40);
    await shoot(page, 'state.png');
    await expectScreen(page, stateShot, 'resumed state');
  });

  await check('a file that is not what was asked for is refused, naming it, and nothing changes', async () => {
    const fs = await import('node:fs');
    const file = (name, bytes) => {
      const f = join(work, name);
      fs.writeFileSync(f, bytes);
      return f;
    };
    const cases = [
      // dropped: by the contents, whatever the name
      [file('notes.txt', 'hello'), null, 'notes.txt: 5 bytes: not a ROM image (262144 bytes), a saved state ' +
                                         '(393216 bytes or more) or a TI-86 variable file; nothing was loaded.'],
      [file('bad.sta', 'not a saved state'), null, 'bad.sta: 17 bytes: not a ROM image'],
      // "Load state": a saved state only
      [file('short.sta', Buffer.alloc(1000)), 'state-file', 'short.sta: 1000 bytes, a saved state has 393216 bytes or more; nothing was loaded.'],
      [join(runDir, 'ti86.rom'), 'state-file', 'ti86.rom: 262144 bytes, a saved state has'],
      // "Load ROM": the program's refusal
      [file('empty.rom', ''), 'rom-file', 'empty.rom: 0 bytes; a TI-86 ROM image has 262144 bytes'],
    ];
    const kept = () => page.evaluate("localStorage.getItem('lorvane.ti86.sta')");
    for (const [f, input, words] of cases) {
      const before = await page.evaluate(lcdOf);
      await page.evaluate('lorvane.keep()');
      const keptBefore = await kept();
      const said = await giveFile(page, f, input);
      if (!said.includes(words)) throw new Error(`${f}: the page said ${JSON.stringify(said)}, not ${JSON.stringify(words)}`);
      if ((await kept()) !== keptBefore) throw new Error(`${f}: the kept state changed`);
      await wait(page, 10);
      if ((await page.evaluate(lcdOf)).lcd !== before.lcd) throw new Error(`${f}: the LCD changed`);
    }
    await expectScreen(page, stateShot, 'the calculator after the refusals');
  });

  await check('"Save state" downloads a ti86.sta that the program resumes, "Screenshot" a PNG', async () => {
    const folder = join(work, 'downloads');
    spawnSync('mkdir', ['-p', folder]);
    await browser.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder, eventsEnabled: true });
    const state = await download(page, 'save-state', folder);
    const native = nativeRun('downloaded', '{wait 40}', 40, { state });
    await expectScreen(page, join(native, 'shot.png'), 'the downloaded state in the program');
    const shot = await download(page, 'screenshot', folder);
    await expectScreen(page, shot, 'the downloaded screenshot');
    // F10 names its picture as the button does, with the next number (a
    // press apart from the button's, which is still held for its shortest
    // press).
    await wait(page, 10);
    const f10 = await download(page, 'F10', folder, async () => {
      await page.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', code: 'F10', key: 'F10' });
      await page.send('Input.dispatchKeyEvent', { type: 'keyUp', code: 'F10', key: 'F10' });
    });
    const names = [shot, f10].map(f => f.slice(folder.length + 1)).join(' ');
    if (names !== 'lorvane-0001.png lorvane-0002.png') throw new Error(`the screenshots are ${names}`);
  });

  await check('a failure the page did not foresee shows its reason', async () => {
    // Each makes something fail; the page must say what, never an empty
    // reason. (The F10 of the check before is let go first.)
    await wait(page, 10);
    const cases = [
      ['a screenshot the browser cannot make', `HTMLCanvasElement.prototype.toBlob = function (done) { done(null); };
        document.getElementById('screenshot').click();`, /^Could not write lorvane-\d{4}\.png: the browser made no picture/],
      ['an error with no message', `setTimeout(() => { throw new TypeError(''); })`, /^Something went wrong: TypeError$/],
      ['a promise refused with nothing', `(() => { Promise.reject(undefined); })()`, /^Something went wrong: no reason given$/],
    ];
    for (const [what, act, words] of cases) {
      await page.evaluate("document.getElementById('message').textContent = ''");
      await page.evaluate(act);
      await page.until("document.getElementById('message').textContent !== ''", 30000, `a word on ${what}`);
      const said = await page.evaluate("document.getElementById('message').textContent");
      if (!words.test(said)) throw new Error(`${what}: the page said ${JSON.stringify(said)}`);
    }
    await wait(page, 10);
  });

  await check('the page resumes the calculator it kept when it opens again', async () => {
    if (!stateShot) throw new Error('no state was loaded');
    if (!(await page.evaluate('lorvane.keep()'))) throw new Error('the state was not kept');
    await startPage(page, url);
    await wait(page, 40);
    await expectScreen(page, stateShot, 'reopened page');
  });

  await check('a variable file dropped is stored in its letter, and LINK sends it back as a download', async () => {
    // 2 pi as the real B, in a .86n file of one entry.
    const value = [0x00, 0x00, 0xFC, 0x62, 0x83, 0x18, 0x53, 0x07, 0x18, 0x00];
    const entry = [0x0C, 0x00, 10, 0, 0x00, 1, 0x42, 32, 32, 32, 32, 32, 32, 32, 10, 0, ...value];
    const sum = entry.reduce((a, b) => a + b, 0);
    const head = [...Buffer.from('**TI86**\x1a\x0a\x00'), ...new Array(42).fill(0), entry.length, 0];
    const sent = join(work, 'B.86n');
    writeFileSync(sent, Buffer.from([...head, ...entry, sum & 0xFF, sum >> 8]));
    await giveFile(page, sent);
    await wait(page, 60);
    const said = await page.evaluate("document.getElementById('message').textContent");
    if (said) throw new Error(`the page said ${JSON.stringify(said)}`);
    // 2nd x-VAR (LINK), then SIN, the key of B.
    const keys = async () => { for (const code of ['ShiftRight', 'KeyX', 'KeyS']) await typeKey(page, code); };
    const file = await download(page, 'LINK B', join(work, 'downloads'), keys);
    if (!file.endsWith('B.86n')) throw new Error(`the download is ${file}`);
    const back = readFileSync(file);
    // The same variable; only the comment differs.
    if (!back.subarray(53).equals(readFileSync(sent).subarray(53)))
      throw new Error(`B came back as ${[...back.subarray(53)].map(b => b.toString(16))}`);
    await wait(page, 40);  // the line "SENT B" drawn
  });

  await check('what was typed just before a reload, a navigation or closing the tab is there again', async () => {
    // Each way of leaving comes right after a key, with no time to keep the
    // state but the leaving itself.
    const natives = ['1+', '1+2+', '1+2+3'].map((typed, i) => nativeRun(`left${i}`, `{wait 50}${typed}{wait 40}`, 200));
    await page.evaluate(`document.getElementById('afresh').click()`);
    await page.until('lorvane.ticks() >= 50', 30000, 'the calculator to settle');
    const leave = {
      reload: async keys => {
        for (const code of keys) await typeKey(page, code);
        await page.send('Page.reload', {});
        await startPage(page, url);
      },
      navigation: async keys => {
        for (const code of keys) await typeKey(page, code);
        await page.goto('about:blank');
        await startPage(page, url);
      },
      'closing the tab': async keys => {
        for (const code of keys) await typeKey(page, code);
        await page.close();
        page = await browser.newPage();
        await startPage(page, url);
      },
    };
    const typed = [['Digit1', 'NumpadAdd'], ['Digit2', 'NumpadAdd'], ['Digit3']];
    for (const [i, way] of Object.keys(leave).entries()) {
      await leave[way](typed[i]);
      await wait(page, 40);
      await expectScreen(page, join(natives[i], 'shot.png'), `after ${way}`);
    }
  });

  await check('the state is kept within a second of the last key, and a page that cannot keep it says so once', async () => {
    const before = await page.evaluate('lorvane.keeps');
    await typeKey(page, 'Digit4');
    await wait(page, 200);  // a second of the calculator's clock
    const after = await page.evaluate('lorvane.keeps');
    if (after !== before + 1) throw new Error(`kept ${after - before} times after one key`);
    await page.evaluate(`Storage.prototype.setItem = function () {
      throw new DOMException('full', 'QuotaExceededError');
    }`);
    const said = [];
    for (const code of ['Digit5', 'Backspace']) {
      await typeKey(page, code);
      await wait(page, 200);
      said.push(await page.evaluate("document.getElementById('message').textContent"));
      await page.evaluate("document.getElementById('message').textContent = ''");
    }
    if (!said[0].includes('cannot keep the calculator (its storage is full)') || said[1] !== '')
      throw new Error(`the page said ${JSON.stringify(said)}`);
    await startPage(page, url);  // a page with its own storage again
  });

  await check('the keyboard reaches the buttons: Shift+Tab leaves the calculator, Tab moves, Enter and Space press', async () => {
    const names = await page.evaluate(`[...document.querySelectorAll('#controls button')]
      .filter(b => !b.textContent.trim() && !b.getAttribute('aria-label')).map(b => b.id)`);
    if (names.length) throw new Error(`buttons without a name: ${names}`);
    // A key as the keyboard sends it, with the character it types.
    const keys = { Tab: ['Tab', 9, '\t'], Enter: ['Enter', 13, '\r'], Space: [' ', 32, ' '] };
    const key = async (code, modifiers = 0) => {
      const [name, windowsVirtualKeyCode, text] = keys[code];
      const common = { code, key: name, windowsVirtualKeyCode, modifiers };
      await page.send('Input.dispatchKeyEvent', { type: 'keyDown', text, ...common });
      await page.send('Input.dispatchKeyEvent', { type: 'keyUp', ...common });
    };
    const focused = () => page.evaluate('document.activeElement.id');
    const pressed = () => page.evaluate(`document.getElementById('big-lcd').getAttribute('aria-pressed')`);
    await page.evaluate(`document.getElementById('screen').focus()`);
    const lcdBefore = await page.evaluate('lorvane.ticks()');
    await key('Tab', 8);  // 8: Shift
    if ((await focused()) !== 'afresh') throw new Error(`Shift+Tab went to "${await focused()}"`);
    // Back through the controls to "Big LCD", each Shift+Tab a step.
    const passed = [];
    while ((await focused()) !== 'big-lcd' && passed.length < 6) {
      await key('Tab', 8);
      passed.push(await focused());
    }
    if ((await focused()) !== 'big-lcd') throw new Error(`Shift+Tab went through ${passed.join(', ')}`);
    await key('Enter');
    await wait(page, 5);
    if ((await pressed()) !== 'true') throw new Error('Enter did not press "Big LCD"');
    await key('Space');
    await wait(page, 5);
    if ((await pressed()) !== 'false') throw new Error('Space did not press "Big LCD" again');
    await key('Tab');
    if ((await focused()) !== 'screenshot') throw new Error(`Tab went to "${await focused()}"`);
    if (lcdBefore < 0) throw new Error('the calculator is not running');
  });

  await check('"Big LCD" shows the LCD alone at a whole scale, the same pixels, and goes back', async () => {
    const before = await page.evaluate(lcdOf);
    await page.evaluate(`document.getElementById('big-lcd').click()`);
    await wait(page, 10);
    const big = await page.evaluate(lcdOf);
    if (big.width % 130 !== 0 || big.width <= 640)
      throw new Error(`the LCD view is ${big.width} x ${big.height}, not a whole scale above the picture's`);
    if (big.lcd !== before.lcd) throw new Error('the LCD view shows other pixels than the picture');
    // A full-HD window's LCD view takes frames of several megabytes: the
    // calculator runs on (wait fails when its ticks stop).
    await viewport(page, 1920, 1080);
    await page.send('Emulation.clearDeviceMetricsOverride');
    await page.evaluate(`document.getElementById('big-lcd').click()`);
    await wait(page, 10);
    const back = await page.evaluate(lcdOf);
    if (back.width !== 640 || back.height !== 480) throw new Error(`back to ${back.width} x ${back.height}`);
  });

  await check('the page fits 1920 x 1080, 1366 x 768 and 390 x 844 at a sharp scale, every key and button in sight', async () => {
    // The picture at a whole scale of device pixels where one fits; on the
    // narrow portrait screen the phone's layout, with the LCD across the
    // width at a whole scale and keys of a finger's size.
    // scale: device pixels for each pixel of the picture, or 0 where not
    // even one fits (the fit, scaled as pixel art); ratio: device pixels
    // for each CSS pixel. The three of ratio 1 are kept as screenshots.
    const views = [
      { width: 1920, height: 1080, phone: false, scale: 2 },
      { width: 1366, height: 768, phone: false, scale: 1 },
      { width: 390, height: 844, phone: true },
      { width: 1366, height: 768, ratio: 1.5, phone: false, scale: 2 },
      { width: 600, height: 520, phone: false, scale: 0 },
    ];
    for (const v of views) {
      const ratio = v.ratio || 1;
      await viewport(page, v.width, v.height, ratio);
      const what = `${v.width} x ${v.height} at ${ratio} device pixels a pixel`;
      const l = await page.evaluate('lorvane.layout()');
      if (l.phone !== v.phone) throw new Error(`${what}: the phone's layout is ${l.phone ? 'on' : 'off'}`);
      const devicePixels = l.cssWidth * ratio;
      if (!v.phone && (l.width !== 640 || (v.scale ? Math.abs(devicePixels - 640 * v.scale) > 0.01 : devicePixels >= 640)))
        throw new Error(`${what}: the picture is ${devicePixels} device pixels wide, not ${v.scale ? 640 * v.scale : 'under 640'}`);
      if (v.phone && (l.width % 130 !== 0 || l.width > v.width || l.width + 130 <= v.width - 16))
        throw new Error(`${what}: the LCD is ${l.width} x ${l.height}, not the widest whole scale`);
      const hidden = await page.evaluate(outOfSight);
      if (hidden.length) throw new Error(`${what}: out of sight: ${hidden.join(', ')}`);
      if (v.phone) {
        const small = await page.evaluate(`[...document.querySelectorAll('.key')]
          .filter(k => k.getBoundingClientRect().width < 40 || k.getBoundingClientRect().height < 30)
          .map(k => k.dataset.legend)`);
        if (small.length) throw new Error(`${what}: keys smaller than 40 x 30: ${small.join(' ')}`);
      }
      if (ratio !== 1 || !v.phone && !v.scale) continue;
      const file = await shoot(page, `viewport-${v.width}x${v.height}.png`);
      if (process.env.LORVANE_WEB_SHOTS) copyFileSync(file, join(process.env.LORVANE_WEB_SHOTS, `viewport-${v.width}x${v.height}.png`));
    }
  });

  await check('the phone\'s keys, tapped, give the native program\'s LCD', async () => {
    const native = nativeRun('phone', '{wait 50}4*5{ENTER}{wait 40}', 200);
    await viewport(page, 390, 844);
    const before = await page.evaluate('lorvane.starts');
    await page.evaluate(`document.getElementById('afresh').click()`);
    await page.until(`lorvane.starts > ${before}`, 30000, 'the calculator to start afresh');
    await wait(page, 50);
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
    for (const legend of ['4', 'x', '5', 'ENTER']) {
      const at = await page.evaluate(`(() => {
        const r = document.querySelector('.key[data-legend="${legend}"]').getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      })()`);
      await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at] });
      await wait(page, 3);
      await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await wait(page, 6);
    }
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: false });
    await wait(page, 40);
    const got = await page.evaluate(lcdOf);
    if (got.lcd !== await nativeLcd(page, join(native, 'shot.png'))) throw new Error('the LCD differs from the native run\'s');
    await page.send('Emulation.clearDeviceMetricsOverride');
    await wait(page, 10);
  });

  await check('"Screenshot" clicked twice at once takes two', async () => {
    // Two presses and releases of F10 within one instant: each is a press
    // of its own.
    const shots = () => page.evaluate("Number(localStorage.getItem('lorvane.screenshots'))");
    const before = await shots();
    await page.evaluate(`for (let i = 0; i < 2; i++) document.getElementById('screenshot').click()`);
    await wait(page, 20);
    const taken = (await shots()) - before;
    if (taken !== 2) throw new Error(`${taken} screenshots taken`);
  });

  await check('7 pressed twice close together types 77: clicked twice at once, typed twice between two frames, pressed again while shown', async () => {
    const native = nativeRun('twice', '{wait 50}77{ENTER}{wait 10}77{ENTER}{wait 10}77{ENTER}{wait 40}', 300);
    const before = await page.evaluate('lorvane.starts');
    await page.evaluate(`document.getElementById('afresh').click()`);
    await page.until(`lorvane.starts > ${before}`, 30000, 'the calculator to start afresh');
    await wait(page, 50);
    const at = await page.evaluate(`(() => {
      const k = lorvane.keys.find(k => k.legend === '7');
      const box = document.getElementById('screen').getBoundingClientRect();
      return { x: box.left + (k.x + k.w / 2) * box.width / 640, y: box.top + (k.y + k.h / 2) * box.height / 480 };
    })()`);
    const mouse = { x: at.x, y: at.y, button: 'left', clickCount: 1 };
    const seven = `for (const type of ['keydown', 'keyup'])
      window.dispatchEvent(new KeyboardEvent(type, { code: 'Digit7', key: '7', bubbles: true, cancelable: true }))`;
    const enter = async () => {
      await typeKey(page, 'Enter');
      await wait(page, 10);
    };
    // Both clicks within one tick: the clock stands still meanwhile.
    await freezeClock(page);
    for (let i = 0; i < 2; i++) {
      await page.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...mouse });
      await page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...mouse });
    }
    await thawClock(page);
    await wait(page, 10);
    await enter();
    // Two key presses in one task of the page, with no frame between them.
    await page.evaluate(`${seven}; ${seven}`);
    await wait(page, 10);
    await enter();
    // The second press three ticks after the first, once the keypad has
    // shown the first for its two scans.
    await freezeClock(page);
    await page.evaluate(seven);
    await moveClock(page, 3);
    await page.evaluate(seven);
    await thawClock(page);
    await wait(page, 10);
    await enter();
    await wait(page, 40);
    await expectScreen(page, join(native, 'shot.png'), '77 three times');
  });

  await check('"Exact" runs the real processor and hardware, and the kept state reopens exact', async () => {
    await page.evaluate(`document.getElementById('exact').click()`);
    if (!(await page.evaluate('lorvane.exact()'))) throw new Error('the checkbox did not switch the mode');
    await wait(page, 20);  // and it goes on running
    if (!(await page.evaluate('lorvane.keep()'))) throw new Error('the state was not kept');
    await startPage(page, url);
    await wait(page, 10);
    if (!(await page.evaluate("lorvane.exact() && document.getElementById('exact').checked")))
      throw new Error('the reopened page runs its own rules');
    await page.evaluate(`document.getElementById('exact').click()`);
    if (await page.evaluate('lorvane.exact()')) throw new Error('the checkbox did not switch back');
  });

  // Calls, conditional calls, RETI and BIT n,(IY+d), millions of each in a
  // few seconds: a handler that left a stack frame behind would stop the
  // page long before the end.
  await check('a program of calls and returns runs on: no handler wears the page\'s stack down', async () => {
    const framed = framedTailCalls(join(site, 'lorvane.wasm'));
    if (framed && framed.length)
      throw new Error(`${framed.length} functions tail-call with a stack frame open: ${framed.slice(0, 5).join(', ')}`);
    const rom = new Uint8Array(256 * 1024);
    rom.set([0x31, 0xF0, 0xFF,              // 0000  ld sp, 0xFFF0
             0xFD, 0x21, 0x00, 0xC0,        // 0003  ld iy, 0xC000
             0xCD, 0x20, 0x00,              // 0007  loop: call 0x0020
             0xCD, 0x24, 0x00,              // 000A  call 0x0024
             0xFD, 0xCB, 0x00, 0x46,        // 000D  bit 0, (iy+0)
             0xC4, 0x20, 0x00,              // 0011  call nz, 0x0020
             0xCC, 0x20, 0x00,              // 0014  call z, 0x0020
             0x18, 0xEE]);                  // 0017  jr loop
    rom[0x20] = 0xC9;                       // 0020  ret
    rom.set([0xED, 0x4D], 0x24);            // 0024  reti
    const file = join(work, 'calls.rom');
    writeFileSync(file, rom);
    await startFile(page, file, 'rom-file');
    await page.evaluate(`document.getElementById('speed').click()`);
    await wait(page, 600);
    const said = await page.evaluate("document.getElementById('message').textContent");
    if (/error|stopped|fail/i.test(said)) throw new Error(`the page says: ${said}`);
  });
} finally {
  if (page && results.includes(false)) console.log(page.console.join('\n'));
  await browser.close();
  server.kill();
}

const passed = results.filter(r => r).length;
const failed = results.length - passed;
console.log(`web: ${passed} passed, ${failed} failed`);
if (failed === 0) rmSync(work, { recursive: true, force: true });
else console.log(`web: pictures and native runs kept in ${work}`);
process.exit(failed === 0 ? 0 : 1);
