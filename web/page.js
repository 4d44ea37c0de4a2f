// The page around the calculator: draws its frames on the canvas, presses
// the picture's keys under a click or a touch, and moves files between the
// user, the browser's storage and the calculator's in-memory folder.
'use strict';

(() => {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  let image = context.createImageData(canvas.width, canvas.height);
  const message = document.getElementById('message');
  const stateName = 'ti86.sta';
  const builtInRom = 'ti86.rom';
  const loadedRom = 'loaded.rom';
  // The state is kept this long after the last key or click, so that a
  // reload or a closed tab right after typing loses nothing.
  const keepAfterInputMs = 700;

  // What the page's tests and figures read.
  const page = { frames: 0, firstFrameMs: null, keys: [], starts: 0, keeps: 0, loads: 0 };
  window.lorvane = page;

  let calc = null;  // the calculator's module once it runs
  let running = false;  // the calculator started
  let romName = builtInRom;

  function say(text) {
    message.textContent = text;
  }

  // What went wrong, in words, whatever was thrown.
  function reason(e) {
    if (e === undefined || e === null) return 'no reason given';
    const text = e.message || e.name ? e.message || e.name : String(e);
    return text || 'no reason given';
  }

  // Draws one frame that the calculator presented (canvas.cpp): the
  // picture, or in the LCD view the LCD at the size that fits the page.
  function present(pixels, width, height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      image = context.createImageData(width, height);
      sizeCanvas();
    }
    image.data.set(calc.HEAPU8.subarray(pixels, pixels + width * height * 4));
    context.putImageData(image, 0, 0);
    page.frames++;
    if (page.firstFrameMs === null) page.firstFrameMs = performance.now();
  }

  // ---- The state kept in the browser ------------------------------------------
  // In localStorage, which writes at once: a page that is being left has no
  // time for a store that answers later. Pages of an earlier version kept
  // it in IndexedDB, which is read when localStorage holds none.

  const keptKey = 'lorvane.ti86.sta';
  const shotsKey = 'lorvane.screenshots';  // how many screenshots were numbered
  let keepRefused = false;  // said once

  function toBase64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }
  function fromBase64(text) {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  function keepBytes(bytes) {
    try {
      localStorage.setItem(keptKey, toBase64(bytes));
      page.keeps++;
      return true;
    } catch (e) {
      if (!keepRefused) {
        keepRefused = true;
        const why = e && e.name === 'QuotaExceededError' ? 'its storage is full'
                                                          : 'it keeps no storage for this page';
        say(`This browser cannot keep the calculator (${why}): use "Save state" to keep it.`);
      }
      return false;
    }
  }

  function earlierKept() {
    return new Promise(resolve => {
      try {
        const open = indexedDB.open('lorvane', 1);
        open.onupgradeneeded = () => open.result.createObjectStore('files');
        open.onerror = () => resolve(null);
        open.onsuccess = () => {
          const get = open.result.transaction('files').objectStore('files').get(stateName);
          get.onsuccess = () => resolve(get.result || null);
          get.onerror = () => resolve(null);
        };
      } catch (e) {
        resolve(null);
      }
    });
  }

  async function keptBytes() {
    try {
      const text = localStorage.getItem(keptKey);
      if (text) return fromBase64(text);
    } catch (e) { /* no storage: nothing kept */ }
    return earlierKept();
  }

  function storedNumber(key) {
    try { return Number(localStorage.getItem(key)) || 0; } catch (e) { return 0; }
  }
  function storeNumber(key, n) {
    try { localStorage.setItem(key, String(n)); } catch (e) { /* not kept */ }
  }

  // ---- The calculator's folder ------------------------------------------------

  function readFile(name) {
    try { return calc.FS.readFile('/' + name); } catch (e) { return null; }
  }
  function writeFile(name, bytes) { calc.FS.writeFile('/' + name, bytes); }
  function removeFile(name) {
    try { calc.FS.unlink('/' + name); } catch (e) { /* not there */ }
  }

  function problems() {
    return calc.ccall('web_problem', 'string', [], []);
  }

  // (Re)starts the calculator from the folder; true when it runs. What it
  // says names the file as the user knows it: `as` maps the folder's name
  // of the file to the user's.
  function start(rom, as = null) {
    const r = calc.ccall('web_start', 'number', ['string'], [rom]);
    const found = r === 0 ? calc.ccall('web_start_warnings', 'string', [], []) : problems();
    const named = text => (as ? text.split(as[0]).join(as[1]) : text);
    if (r !== 0) {
      running = false;
      const why = calc.ccall('web_start_failure', 'string', ['number'], [r]);
      say(named('Could not start: ' + (why || 'error ' + r) + (found ? '\n' + found : '')));
      return false;
    }
    romName = rom;
    running = true;
    page.starts++;
    exactBox.checked = calc._web_exact() !== 0;
    say(named(found));
    return true;
  }

  // Starts from bytes the user gave: a state resumes, a ROM image starts
  // afresh, with the program's warnings. The kept state is replaced only
  // once they run; when they do not, the calculator goes on from where it
  // was, and the page says why, naming the user's file.
  const tryingRom = 'trying.rom';
  function startFrom(bytes, asState, label) {
    const before = running ? saveState() : null;
    removeFile(stateName);
    writeFile(asState ? stateName : tryingRom, bytes);
    if (start(asState ? romName : tryingRom, [asState ? stateName : tryingRom, label])) {
      if (!asState) {
        removeFile(loadedRom);
        calc.FS.rename('/' + tryingRom, '/' + loadedRom);
        romName = loadedRom;
      }
      note(label);
      keep();
      return true;
    }
    const failed = message.textContent;
    removeFile(stateName);
    removeFile(tryingRom);
    if (before) writeFile(stateName, before);
    start(romName);
    say(failed);
    return false;
  }

  // The state as "ti86.sta" bytes, or null when it could not be written.
  function saveState() {
    if (!running) {
      say('Could not save the state: the calculator is not running');
      return null;
    }
    const r = calc._web_save_state();
    if (r !== 0) {
      say('Could not save the state: ' + (problems() || 'error ' + r));
      return null;
    }
    const bytes = readFile(stateName);
    if (!bytes) say(`Could not save the state: ${stateName} was not written`);
    return bytes;
  }

  // Keeps the state in the browser so that the next visit resumes it.
  let keepTimer = 0;
  function keep() {
    clearTimeout(keepTimer);
    if (!running) return false;
    const bytes = saveState();
    return bytes ? keepBytes(bytes) : false;
  }
  page.keep = keep;
  function inputCame() {
    clearTimeout(keepTimer);
    keepTimer = setTimeout(keep, keepAfterInputMs);
  }
  page.ticks = () => (calc ? calc._web_ticks() : -1);
  page.exact = () => (calc ? calc._web_exact() !== 0 : false);
  page.cps = () => (calc ? calc._web_cps() : -1);

  function note(text) {
    calc.ccall('web_note', null, ['string'], [text]);
  }

  function download(blob, name) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  // A picked file: a saved state or a ROM image, as the button says.
  // What a file the user gave is, by its contents (web/file_kind.cpp):
  // want is 'rom' or 'state' for the buttons, null for a drop, which takes
  // any kind. A kind, or null after saying why the file is refused.
  const kinds = { rom: 1, state: 2, variable: 3 };
  const incoming = 'incoming';
  function kindOf(name, bytes, want) {
    writeFile(incoming, bytes);
    const kind = calc.ccall('web_file_kind', 'number', ['string', 'number'],
                            ['/' + incoming, want ? kinds[want] : 0]);
    removeFile(incoming);
    if (kind) return Object.keys(kinds).find(k => kinds[k] === kind);
    const why = calc.ccall('web_file_refusal', 'string', [], []);
    say(`${name}: ${why}; nothing was loaded.` + (want ? '' : ' "Load ROM" starts a ROM image of any size.'));
    return null;
  }

  // The bytes of a file the user gave, or null after saying why not.
  async function bytesOf(file) {
    try {
      return new Uint8Array(await file.arrayBuffer());
    } catch (e) {
      say(`Could not read ${file.name}: ${reason(e)}`);
      return null;
    }
  }

  // A file picked with "Load ROM" or "Load state": refused unless it is
  // what was asked for, and then nothing changes.
  async function openFile(file, asState) {
    try {
      const bytes = await bytesOf(file);
      const kind = bytes && kindOf(file.name, bytes, asState ? 'state' : 'rom');
      if (kind) startFrom(bytes, asState, file.name);
    } catch (e) {
      say(`Could not load ${file.name}: ${reason(e)}`);
    } finally {
      page.loads++;
    }
  }

  // ---- The link cable ---------------------------------------------------------

  const sendFolder = '/send';
  // A TI-86 variable file goes to the calculator, under its own name.
  function sendFile(name, bytes) {
    try { calc.FS.mkdir(sendFolder); } catch (e) { /* there already */ }
    const path = sendFolder + '/' + name.replace(/\//g, '_');
    calc.FS.writeFile(path, bytes);
    const refused = calc.ccall('web_send', 'string', ['string'], [path]);
    removeFile(path.slice(1));
    if (refused) say(refused);
  }
  page.sendFile = sendFile;

  // Dropped files, each known by what it holds whatever its name: each
  // TI-86 variable file is sent; the first ROM image or saved state starts
  // the calculator; anything else is refused, naming it.
  async function dropFiles(files) {
    let started = false;
    for (const file of files) {
      try {
        const bytes = await bytesOf(file);
        const kind = bytes && kindOf(file.name, bytes, null);
        if (kind === 'variable') {
          sendFile(file.name, bytes);
        } else if (kind && !started) {
          started = true;
          startFrom(bytes, kind === 'state', file.name);
        }
      } catch (e) {
        say(`Could not load ${file.name}: ${reason(e)}`);
      }
    }
    page.loads++;
  }

  // A variable the calculator sent: downloaded, then dropped from the
  // in-memory folder.
  function received(name) {
    const bytes = readFile(name);
    if (!bytes) return;
    download(new Blob([bytes], { type: 'application/octet-stream' }), name);
    removeFile(name);
    page.received.push(name);
  }
  page.received = [];

  // ---- The picture's keys -------------------------------------------------------

  // The key under a pointer, in picture coordinates; a finger gets a few
  // pixels of slack around each key.
  function keyAt(event, slack) {
    if (lcdView()) return undefined;  // the LCD view shows no keys
    const box = canvas.getBoundingClientRect();
    const x = (event.clientX - box.left) * canvas.width / box.width;
    const y = (event.clientY - box.top) * canvas.height / box.height;
    return page.keys.find(k => x >= k.x - slack && x < k.x + k.w + slack &&
                               y >= k.y - slack && y < k.y + k.h + slack);
  }

  const held = new Map();  // pointer id -> the key it holds, and its button on a phone

  function hold(pointer, key, button) {
    held.set(pointer, { key, button });
    if (button) button.classList.add('down');
    calc._web_key(key.make, 1);
    inputCame();
  }
  function letGo(event) {
    const h = held.get(event.pointerId);
    if (!h) return;
    held.delete(event.pointerId);
    if (h.button) h.button.classList.remove('down');
    calc._web_key(h.key.make, 0);
    inputCame();
  }

  // A pointer that goes down on target holds the key that keyOf finds
  // there (none: nothing) until it comes up; button shows it held.
  function pressesKeys(target, keyOf, button) {
    target.addEventListener('pointerdown', event => {
      const key = running && keyOf(event);
      if (!key) return;
      event.preventDefault();
      target.setPointerCapture(event.pointerId);
      hold(event.pointerId, key, button);
    });
    target.addEventListener('pointerup', letGo);
    target.addEventListener('pointercancel', letGo);
  }
  pressesKeys(canvas, event => {
    canvas.focus();
    return keyAt(event, event.pointerType === 'touch' ? 3 : 0);
  }, null);

  // A paste types its text on the calculator as keys; the status line says
  // what came of it.
  document.addEventListener('paste', e => {
    if (!calc) return;
    e.preventDefault();
    calc.ccall('web_paste', null, ['string'], [e.clipboardData.getData('text')]);
  });

  // ---- Controls -------------------------------------------------------------------

  // A control clicked with the mouse hands the keyboard back to the
  // calculator, so that Enter after a click is the calculator's ENTER; one
  // pressed from the keyboard (Enter, Space) keeps the focus.
  function control(id, event, action) {
    document.getElementById(id).addEventListener(event, e => {
      if (event === 'click' && e.detail > 0) canvas.focus();
      if (calc) action(e);
    });
  }

  // "Exact" switches the mode at once; a start keeps it, as -exact does,
  // and a state saved exact turns it on.
  const exactBox = document.getElementById('exact');
  control('exact', 'change', () => {
    calc._web_set_exact(exactBox.checked ? 1 : 0);
    note(exactBox.checked ? 'exact' : 'own rules');
    keep();
  });

  const speedButton = document.getElementById('speed');
  control('speed', 'click', () => {
    calc._web_set_full_speed(speedButton.getAttribute('aria-pressed') === 'true' ? 0 : 1);
  });
  // The calculator's F6 switches the speed too.
  function speedChanged(paced) {
    speedButton.setAttribute('aria-pressed', String(!paced));
  }
  control('save-state', 'click', () => {
    const bytes = saveState();
    if (!bytes) return;
    download(new Blob([bytes], { type: 'application/octet-stream' }), stateName);
    note('saved');
    keep();
  });
  // A PNG of the screen, named as F10 names it: lorvane-0001.png on, the
  // lowest number not yet taken. The numbers taken stand in the
  // calculator's folder as empty files, as the window's shots stand in
  // its folder, and are remembered from visit to visit.
  const f10 = 0x44;  // the make code of F10
  function shotName(n) { return `lorvane-${String(n).padStart(4, '0')}.png`; }
  function savePicture(name) {
    canvas.toBlob(blob => {
      if (blob) download(blob, name);
      else say(`Could not write ${name}: the browser made no picture of the screen`);
    }, 'image/png');
    writeFile(name, new Uint8Array(0));
    const n = Number(name.slice(8, 12));
    if (n > storedNumber(shotsKey)) storeNumber(shotsKey, n);
  }
  function markShotsTaken() {
    for (let n = 1, taken = storedNumber(shotsKey); n <= taken && n < 10000; n++)
      writeFile(shotName(n), new Uint8Array(0));
  }
  // The button is F10 pressed and let go.
  control('screenshot', 'click', () => {
    calc._web_key(f10, 1);
    calc._web_key(f10, 0);
  });

  // ---- The layout -------------------------------------------------------------------

  // The canvas takes the largest size that fits the stage and keeps the
  // picture sharp: a whole number of device pixels for each of its pixels,
  // or, when even one device pixel each does not fit, the fit itself with
  // the browser's pixel-art scaling. The LCD view (the "Big LCD", and the
  // LCD above the keys on a phone) is composed by the calculator at a whole
  // scale of the room it is given, and shown one canvas pixel per device
  // pixel.
  const stage = document.getElementById('stage');
  const bigButton = document.getElementById('big-lcd');
  const phoneScreen = window.matchMedia('(max-width: 599px) and (orientation: portrait)');
  const phoneLcdShare = 0.4;  // of the stage's height, the rest for the keys
  let bigLcd = false;
  let phone = false;
  const lcdView = () => bigLcd || phone;

  function sizeCanvas() {
    const ratio = window.devicePixelRatio || 1;
    let scale;
    if (lcdView()) {
      scale = 1 / ratio;
    } else {
      const fit = Math.min(stage.clientWidth / canvas.width, stage.clientHeight / canvas.height);
      const whole = Math.floor(fit * ratio);
      scale = whole >= 1 ? whole / ratio : fit;
    }
    canvas.style.width = canvas.width * scale + 'px';
    canvas.style.height = canvas.height * scale + 'px';
  }

  function fit() {
    phone = phoneScreen.matches;
    document.body.classList.toggle('phone', phone);
    document.body.classList.toggle('big-lcd', bigLcd);
    bigButton.setAttribute('aria-pressed', String(bigLcd));
    if (calc) {
      const ratio = window.devicePixelRatio || 1;
      const height = phone && !bigLcd ? stage.clientHeight * phoneLcdShare : stage.clientHeight;
      calc.ccall('web_set_view', null, ['number', 'number', 'number'],
                 [lcdView() ? 1 : 0, Math.max(Math.floor(stage.clientWidth * ratio), 1),
                  Math.max(Math.floor(height * ratio), 1)]);
    }
    sizeCanvas();
  }
  control('big-lcd', 'click', () => {
    bigLcd = !bigLcd;
    fit();
  });
  new ResizeObserver(fit).observe(stage);
  phoneScreen.addEventListener('change', fit);
  page.layout = () => ({ phone, bigLcd, width: canvas.width, height: canvas.height,
                         cssWidth: canvas.getBoundingClientRect().width });

  // The phone's keys, from the picture's key table in its order (the rows
  // of the calculator); the four arrows form a cross in the place of two by
  // two keys, right of the second and third rows.
  const arrows = { UP: ['\u25b2', 1, 2], LEFT: ['\u25c0', 2, 1], RIGHT: ['\u25b6', 2, 3], DOWN: ['\u25bc', 3, 2] };
  function buildKeypad(keys) {
    const keypad = document.getElementById('keypad');
    const pad = document.createElement('div');
    pad.className = 'pad';
    keypad.appendChild(pad);
    for (const key of keys) {
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'key';
      b.tabIndex = -1;  // the PC keyboard types these; Tab goes to the page's buttons
      b.setAttribute('aria-label', key.legend);
      b.dataset.legend = key.legend;
      const arrow = arrows[key.legend];
      b.textContent = arrow ? arrow[0] : key.legend;
      if (arrow) {
        b.style.gridArea = `${arrow[1]} / ${arrow[2]}`;
        pad.appendChild(b);
      } else {
        keypad.appendChild(b);
      }
      pressesKeys(b, () => key, b);
    }
  }

  control('afresh', 'click', async () => {
    removeFile(stateName);
    if (start(builtInRom)) keep();
  });
  for (const [id, asState] of [['rom-file', false], ['state-file', true]]) {
    control(id, 'change', e => {
      const file = e.currentTarget.files[0];
      e.currentTarget.value = '';
      if (file) openFile(file, asState);
    });
  }

  document.addEventListener('dragover', e => {
    e.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', e => {
    e.preventDefault();
    document.body.classList.remove('dropping');
    if (calc) dropFiles([...e.dataTransfer.files]);
  });

  // Kept when the page goes out of sight or is left, and soon after input.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') keep();
  });
  window.addEventListener('pagehide', () => keep());

  // ---- The keyboard ---------------------------------------------------------------
  // Every key is the calculator's (Tab is its MORE), but for a few that
  // belong to the page: on a focused control, Tab and Shift+Tab move on and
  // Enter and Space press it; on the calculator, Shift+Tab leaves it for
  // the last control; the window's F11 and Scroll Lock, which the page has
  // no use for, are left to the browser. These listeners come before the
  // calculator's, and keep such keys from it.
  const pageKeys = ['Tab', 'Enter', 'NumpadEnter', 'Space'];
  function pageKey(e) {
    const onControl = e.target instanceof Element && e.target.closest('#controls');
    if (onControl) return pageKeys.includes(e.code);
    return e.code === 'F11' || e.code === 'ScrollLock' || (e.code === 'Tab' && e.shiftKey);
  }
  for (const type of ['keydown', 'keypress', 'keyup'])
    window.addEventListener(type, e => {
      if (pageKey(e)) {
        e.stopImmediatePropagation();
        if (type === 'keydown' && e.code === 'Tab' && !(e.target instanceof Element && e.target.closest('#controls'))) {
          e.preventDefault();
          document.getElementById('afresh').focus();
        }
        return;
      }
      inputCame();
    }, true);

  // ---- Start ------------------------------------------------------------------------

  async function boot() {
    say('Loading…');
    const [module, keyTable] = await Promise.all([
      createLorvane({ present, savePicture, speedChanged, received, onAbort }),
      fetch('lcd-keys.json').then(r => r.json()),
    ]);
    page.keys = keyTable.keys;
    buildKeypad(page.keys);
    calc = module;
    fit();
    markShotsTaken();
    const kept = await keptBytes();
    if (kept) writeFile(stateName, kept);
    if (!start(builtInRom) && kept) {
      // A kept state that no longer starts must not stop the page.
      const failed = message.textContent;
      removeFile(stateName);
      if (start(builtInRom)) say(failed + '\nStarted afresh instead.');
    }
    canvas.focus();
  }
  fit();
  // Whatever fails unforeseen says so, with its reason; the calculator
  // stopping for good (out of memory) too.
  function onAbort(what) {
    running = false;
    say('The calculator stopped: ' + reason(what));
  }
  window.addEventListener('error', e => say('Something went wrong: ' + reason(e.error || e.message)));
  window.addEventListener('unhandledrejection', e => say('Something went wrong: ' + reason(e.reason)));

  page.ready = boot().catch(e => say('Could not start: ' + reason(e)));
})();
