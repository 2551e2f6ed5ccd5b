// Loads the page's WebAssembly module and wraps its C API (module/api.h) in plain functions.
// Used by the page and by its workers alike; the module's bytes come in as an
// argument. Nothing here computes a pick, a time or an odds figure: the module does.
"use strict";
/* exported loadWasm */

// The local clock, as the module asks for it: the offset in seconds east of UTC in
// force at a moment, read from the browser's own clock rules for its time zone.
// getTimezoneOffset is a quarter of the time of reading the clock's face (a search
// asks for every start it finds), but WebKit rounds it to whole minutes. An
// offset with seconds too (Liberia's until 1972) then shows in the local seconds,
// and is read from the face.
function localOffset(seconds) {
  const date = new Date(seconds * 1000);
  const time = date.getTime();
  if (Number.isNaN(time)) return NaN;
  const offset = -60 * date.getTimezoneOffset();
  if (date.getSeconds() === (((seconds + offset) % 60) + 60) % 60) return offset;
  const face = new Date(0);
  face.setUTCFullYear(date.getFullYear(), date.getMonth(), date.getDate());
  face.setUTCHours(date.getHours(), date.getMinutes(), date.getSeconds(), date.getMilliseconds());
  return (face.getTime() - time) / 1000;
}

function localZone() {
  return Intl.DateTimeFormat().resolvedOptions().timeZone || "";
}

async function loadWasm(bytes, hooks = {}) {
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  let memory = null;
  // Every crossing of the module's memory goes through these two. A call into the module
  // may grow its memory, and growing it detaches every view made before: so a view is
  // made only once the call that gives its place has returned, and used at once.
  // copyIn(room, data): data, a typed array, into the room that room(length) makes.
  const copyIn = (room, data) => {
    const pointer = room(data.length);
    new data.constructor(memory.buffer, pointer, data.length).set(data);
  };
  // A typed array of the given type, copied out of the module's memory.
  const copyOut = (Type, pointer, length) => new Type(memory.buffer, pointer, length).slice();
  const text = (pointer, length) => decoder.decode(copyOut(Uint8Array, pointer, length));
  const env = {
    local_offset: localOffset,
    local_zone(pointer, size) {
      const name = encoder.encode(localZone()).subarray(0, size);
      copyIn(() => pointer, name);
      return name.length;
    },
    // The starts' numbers: they cross to the page as they are, handed over rather
    // than copied again.
    found(starts, count) {
      if (hooks.found) hooks.found(copyOut(Float64Array, starts, 2 * count));
    },
    progress(done, total) {
      if (hooks.progress) hooks.progress(done, total);
    },
  };
  // A compiled module (as a worker is handed one) instantiates to the instance itself.
  const made = await WebAssembly.instantiate(bytes, { env });
  const instance = made.instance || made;
  const api = instance.exports;
  memory = api.memory;
  api._initialize();

  // Calls fn with the given texts as its arguments: its answer, a refusal, or, where it
  // has none or fails, {error}.
  function call(fn, args, ...numbers) {
    try {
      args.forEach((arg, index) => copyIn((length) => api.tv_arg(index, length), encoder.encode(String(arg))));
      const status = fn(...numbers);
      if (status !== 0 && status !== 2) return { error: `${status}` };
      return JSON.parse(text(api.tv_output(), api.tv_output_size()));
    } catch (error) {
      return { error: String(error.message || error) };
    }
  }
  const model = (name) => (name === "generator" ? 1 : 0);
  const pickCount = api.tv_pick_count();

  return {
    zone: localZone(),
    replay: (start, draws, bySeed) => call(api.tv_replay, [start, draws], bySeed ? 1 : 0),
    find: (pick, from, to, draws) => call(api.tv_find, [pick, from, to, draws]),
    // The search in parts (api.h): `asked` is what find answers.
    findPlan: (asked, parts) => call(api.tv_find_plan, [], asked.from, asked.to, asked.draws, parts),
    // In a worker: a part of stage 1's states, copied out.
    statesPart(asked, part, parts) {
      const count = api.tv_states_part(asked.wanted, part, parts);
      return copyOut(Uint32Array, api.tv_states(count), count);
    },
    // In a worker: all the states, for the spans after.
    useStates: (states) => copyIn(api.tv_states, states),
    spanStarts: (asked, parts, span) =>
      call(api.tv_span_starts, [], asked.wanted, asked.from, asked.to, asked.draws, parts, span),
    // Found starts (pairs of second and press, as a search hands them over) as the CSV's
    // lines, "second,utc,local,press\r\n" each.
    foundLines(starts) {
      copyIn((length) => api.tv_starts(length / 2), starts);
      return api.tv_found_lines() === 0 ? text(api.tv_output(), api.tv_output_size()) : "";
    },
    time: (second) => call(api.tv_time, [], second),
    readTime: (text) => call(api.tv_read_time, [text]),
    pickerStart: (second) => call(api.tv_picker_start, [], second),
    pickerNext: () => call(api.tv_picker_next, []),
    odds: (name) => call(api.tv_odds, [], model(name)),
    pickOdds: (name, pick) => call(api.tv_pick_odds, [pick], model(name)),
    numbers: (pick) => call(api.tv_numbers, [pick]),
    refusalKinds: () => call(api.tv_refusal_kinds, []),
    generatorParts: () => api.tv_generator_parts(),
    // In a worker: one part's counts, copied out of the module's memory.
    countPart: (part) => copyOut(BigUint64Array, api.tv_generator_part(part), pickCount),
    // In a worker: a small fixed piece of the count, which the page times.
    countSample: () => api.tv_count_sample(),
    // In the page: adds a part's counts; returns how many parts are in.
    addPart(counts) {
      copyIn(() => api.tv_generator_buffer(), counts);
      return api.tv_generator_add();
    },
  };
}
