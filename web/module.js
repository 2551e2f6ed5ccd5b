// Loads the picks module and wraps its C API (api.h) in plain functions. Used by
// the page and by its workers alike; the module's bytes come in as an argument.
// Nothing here computes a pick, a time or an odds figure: the module does.
"use strict";

// The local clock, as the module asks for it: the offset in seconds east of UTC in
// force at a moment, read from the browser's own clock rules for its time zone.
function localOffset(seconds) {
  const date = new Date(seconds * 1000);
  const time = date.getTime();
  if (Number.isNaN(time)) return NaN;
  const face = new Date(0);
  face.setUTCFullYear(date.getFullYear(), date.getMonth(), date.getDate());
  face.setUTCHours(date.getHours(), date.getMinutes(), date.getSeconds(), date.getMilliseconds());
  return (face.getTime() - time) / 1000;
}

function localZone() {
  return Intl.DateTimeFormat().resolvedOptions().timeZone || "UTC";
}

async function loadPicks(bytes, hooks = {}) {
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  let memory = null;
  let stdout = [];
  const view = () => new DataView(memory.buffer);
  const text = (pointer, length) => decoder.decode(new Uint8Array(memory.buffer, pointer, length));

  // The few WASI calls the C library makes: standard output is collected, the rest
  // has nothing behind it.
  const wasi = {
    fd_write(fd, iovs, count, written) {
      let total = 0;
      for (let i = 0; i < count; i++) {
        const base = view().getUint32(iovs + 8 * i, true);
        const length = view().getUint32(iovs + 8 * i + 4, true);
        if (fd === 1) stdout.push(new Uint8Array(memory.buffer.slice(base, base + length)));
        total += length;
      }
      view().setUint32(written, total, true);
      return 0;
    },
    fd_close: () => 0,
    fd_seek: () => 70, // ESPIPE: no file to seek in
    fd_fdstat_get: (fd, stat) => {
      new Uint8Array(memory.buffer, stat, 24).fill(0);
      view().setUint8(stat, 2); // a character device: standard output stays line by line
      return 0;
    },
    proc_exit(code) {
      throw new Error(`the module ended (${code})`);
    },
  };
  const env = {
    local_offset: localOffset,
    local_zone(pointer, size) {
      const name = encoder.encode(localZone()).subarray(0, size);
      new Uint8Array(memory.buffer, pointer, name.length).set(name);
      return name.length;
    },
    found(second, press, line, length) {
      if (hooks.found) hooks.found(second, press, text(line, length));
    },
    progress(done, total) {
      if (hooks.progress) hooks.progress(done, total);
    },
  };
  // A compiled module (as a worker is handed one) instantiates to the instance itself.
  const made = await WebAssembly.instantiate(bytes, { env, wasi_snapshot_preview1: wasi });
  const instance = made.instance || made;
  const api = instance.exports;
  memory = api.memory;
  api._initialize();

  const answer = () => JSON.parse(text(api.tv_output(), api.tv_output_size()));
  // Calls fn with the given texts as its arguments; the answer, or the refusal.
  function call(fn, args, ...numbers) {
    args.forEach((arg, index) => {
      const bytes = encoder.encode(String(arg));
      new Uint8Array(memory.buffer, api.tv_arg(index, bytes.length), bytes.length).set(bytes);
    });
    const status = fn(...numbers);
    return status === 0 || status === 2 ? answer() : { error: `status ${status}` };
  }
  function printed(fn, ...numbers) {
    stdout = [];
    const status = fn(...numbers);
    const output = new Uint8Array(stdout.reduce((size, part) => size + part.length, 0));
    stdout.reduce((at, part) => (output.set(part, at), at + part.length), 0);
    stdout = [];
    return { ok: status === 0, text: decoder.decode(output) };
  }
  const model = (name) => (name === "generator" ? 1 : 0);
  const kPickCount = 169911;
  const table = (pointer) => new BigUint64Array(memory.buffer, pointer, kPickCount);

  return {
    zone: localZone(),
    replay: (start, draws, bySeed) => call(api.tv_replay, [start, draws], bySeed ? 1 : 0),
    find: (pick, from, to, draws, checkOnly) => call(api.tv_find, [pick, from, to, draws], checkOnly ? 1 : 0),
    time: (second) => call(api.tv_time, [], second),
    report: (name, csv) => printed(api.tv_odds_report, model(name), csv ? 1 : 0),
    summary: (name) => call(api.tv_odds_summary, [], model(name)),
    pickOdds: (name, pick) => call(api.tv_pick_odds, [pick], model(name)),
    refusalKinds: () => call(api.tv_refusal_kinds, []),
    generatorParts: () => api.tv_generator_parts(),
    // In a worker: one part's counts, copied out of the module's memory.
    countPart: (part) => table(api.tv_generator_part(part)).slice(),
    // In the page: adds a part's counts; returns how many parts are in.
    addPart(counts) {
      table(api.tv_generator_buffer()).set(counts);
      return api.tv_generator_add();
    },
  };
}

