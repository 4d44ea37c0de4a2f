// The functions of the calculator's WebAssembly that tail-call with a stack
// frame of their own open. This compiler leaves such a frame behind at the
// tail call, so a chain of handlers that ran through one would wear the
// stack down, a frame per instruction, until the page stopped.
//
// Reads the module's text from binaryen's wasm-dis (emscripten's own
// optimiser); returns null when wasm-dis is not there.
import { spawnSync } from 'node:child_process';

export function framedTailCalls(wasmFile) {
  const r = spawnSync('wasm-dis', [wasmFile], { encoding: 'utf8', maxBuffer: 1 << 30 });
  if (r.error && r.error.code === 'ENOENT') return null;
  if (r.status !== 0) throw new Error(`wasm-dis ${wasmFile} failed (${r.status}): ${r.stderr}`);
  // The stack pointer is the module's first mutable i32 global.
  const sp = /\n \(global (\$\S+) \(mut i32\)/.exec(r.stdout);
  if (!sp) throw new Error(`${wasmFile}: no stack pointer among its globals`);
  const moves = `(global.set ${sp[1]}`;
  return r.stdout.split('\n (func ').slice(1)
    .filter(body => body.includes('(return_call') && body.includes(moves))
    .map(body => body.slice(0, body.indexOf(' ')));
}
