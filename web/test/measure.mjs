// Figures of the page in headless Chromium (a benchmark, not a test): the
// size of the calculator's files, the time from opening the page to its
// first frame, and the instruction rate at full speed against the native
// program's on the same machine.
//
//   node web/test/measure.mjs SITE_DIR [Z80BENCH]
//
// The rate is that of the processor benchmark's mix (bench/z80bench.cpp), a
// loop that never halts, started in the page as a ROM image of its own and
// run at full speed for a few seconds; the figure is the status line's
// instructions per second. The native figure is the benchmark's "run loop"
// pass, the same mix in the plain run's loop (Z80BENCH, by default
// build/bench/z80bench, when it is there).
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch } from './cdp.mjs';
import { serve } from './serve.mjs';

const [siteArg, benchArg] = process.argv.slice(2);
if (!siteArg) {
  console.error('usage: node web/test/measure.mjs SITE_DIR [Z80BENCH]');
  process.exit(2);
}
const site = resolve(siteArg);
const source = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const bench = benchArg ? resolve(benchArg) : join(source, 'build/bench/z80bench');
const work = mkdtempSync(join(tmpdir(), 'lorvane-measure-'));

// ---- The mix as a ROM image ------------------------------------------------------

// The bytes of the benchmark's mix, from its listing, at address 0 of an
// image of a ROM's size. It writes nothing below 0x8000, so it runs the
// same from the calculator's ROM as from the benchmark's flat memory.
function mixRom() {
  const text = readFileSync(join(source, 'bench/z80bench.cpp'), 'utf8');
  const listing = /const uint8_t mix\[\] = \{([\s\S]*?)\n\};/.exec(text);
  if (!listing) throw new Error('bench/z80bench.cpp: no mix[] listing');
  const bytes = listing[1].replace(/\/\/.*$/gm, '').match(/0x[0-9A-Fa-f]{2}\b/g).map(b => parseInt(b, 16));
  // The listing ends with the subroutine's RET.
  if (bytes.length < 16 || bytes[bytes.length - 1] !== 0xC9)
    throw new Error(`bench/z80bench.cpp: the mix[] listing did not parse (${bytes.length} bytes)`);
  const rom = new Uint8Array(256 * 1024);
  rom.set(bytes);
  const file = join(work, 'mix.rom');
  writeFileSync(file, rom);
  return file;
}

// ---- The native figure -------------------------------------------------------------

function nativeRate() {
  if (!existsSync(bench)) return null;
  // Few instructions per round: only the run loop's pass, which runs three
  // seconds of its clock whatever the count, gives the figure.
  const r = spawnSync(bench, ['20000000'], { encoding: 'utf8', timeout: 120000 });
  const m = /^run loop\s+([\d.]+) million/m.exec(r.stdout || '');
  if (r.status !== 0 || !m) throw new Error(`${bench} failed (${r.status}): ${r.stdout}${r.stderr}`);
  return parseFloat(m[1]);
}

// ---- The page ------------------------------------------------------------------------

const size = name => statSync(join(site, name)).size;
const js = size('lorvane.js'), wasm = size('lorvane.wasm');
console.log(`site: lorvane.wasm ${wasm} bytes, lorvane.js ${js} bytes, together ${js + wasm} ` +
            `(the page's own index.html, page.js, page.css and lcd-keys.json ` +
            `${['index.html', 'page.js', 'page.css', 'lcd-keys.json'].map(size).reduce((a, b) => a + b)} more)`);

const rom = mixRom();
const { server, url } = await serve(site);
const browser = await launch();
let browserRate = 0;
try {
  const page = await browser.newPage();
  // The first opening compiles the calculator; later ones may find it in
  // the browser's cache, and resume the state kept by the one before.
  const firsts = [];
  for (let i = 0; i < 3; i++) {
    await page.goto(url);
    await page.until('window.lorvane && lorvane.firstFrameMs !== null', 30000, 'the first frame');
    firsts.push(await page.evaluate('lorvane.firstFrameMs'));
  }
  console.log(`first LCD frame: ${firsts.map(t => t.toFixed(0)).join(', ')} ms after the page ` +
              'opened (first opening, then two more)');

  const { root } = await page.send('DOM.getDocument', { depth: 0 });
  const { nodeId } = await page.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#rom-file' });
  const before = await page.evaluate('lorvane.starts');
  await page.send('DOM.setFileInputFiles', { nodeId, files: [rom] });
  await page.until(`lorvane.starts > ${before}`, 30000, 'the mix to start');
  await page.evaluate(`document.getElementById('speed').click()`);
  // The status line's rate for each of eight seconds, after one to settle.
  // The browser first runs the processor's loop from its quick compilation
  // and, a few seconds later on a busy machine, from its optimised one:
  // the best second is the optimised figure.
  const rates = [];
  let t = await page.evaluate('lorvane.ticks()') + 200;
  for (let second = 0; second < 9; second++) {
    t += 200;
    await page.until(`lorvane.ticks() >= ${t + 1}`, 60000, 'a second of ticks');
    if (second > 0) rates.push(await page.evaluate('lorvane.cps()') / 1e6);
  }
  browserRate = Math.max(...rates);
  console.log(`browser, full speed: ${rates.map(r => r.toFixed(1)).join(', ')} million instructions per second`);
} finally {
  await browser.close();
  server.kill();
}

const native = nativeRate();
if (native === null) {
  console.log(`native: ${bench} not built; no figure to compare`);
} else {
  console.log(`native, the plain run's loop (z80bench "run loop"): ${native.toFixed(1)} million instructions per second`);
  console.log(`browser against native: ${(100 * browserRate / native).toFixed(0)} % (best second)`);
}
rmSync(work, { recursive: true, force: true });
