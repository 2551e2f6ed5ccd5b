// A Web Worker of the page: parts of a search and of the odds' count, off the page's
// thread so that it stays responsive. Cancelling a search ends the worker.
"use strict";
/* global loadWasm */

let loading = null; // the module, once the page has handed it over
const kBatchMs = 100; // how often found starts and progress go to the page

// The page may send work right after the module, before it is ready: each message
// waits for it.
self.onmessage = async ({ data }) => {
  if (data.type === "init") {
    loading = loadWasm(data.module, { found, progress });
    return;
  }
  const wasm = await loading;
  if (data.type === "states") {
    begin(null);
    const states = wasm.statesPart(data.asked, data.part, data.parts);
    flush();
    self.postMessage({ type: "states", part: data.part, states }, [states.buffer]);
  } else if (data.type === "span") {
    if (data.states) wasm.useStates(data.states);
    begin(data.span);
    const answer = wasm.spanStarts(data.asked, data.parts, data.span);
    flush();
    self.postMessage({ type: "span", span: data.span, answer });
  } else if (data.type === "part") {
    const counts = wasm.countPart(data.part);
    self.postMessage({ type: "part", part: data.part, counts }, [counts.buffer]);
  } else if (data.type === "sample") {
    // Pieces of the count, so many or until the time given, for the page to tell how
    // many workers run side by side: when each ended, on the clock that the page's and
    // its workers' share (each of their own starts apart).
    const now = () => performance.timeOrigin + performance.now();
    const ends = [];
    while (ends.length < data.pieces || now() < data.until) {
      wasm.countSample();
      ends.push(now());
    }
    self.postMessage({ type: "sampled", ends });
  }
};

let batch = []; // found starts, pairs of second and press in a Float64Array each
let span = null; // the span they are of
let sent = 0;
let lastProgress = null;

function begin(spanNow) {
  batch = [];
  span = spanNow;
  sent = 0;
}

// A batch's buffers are handed over, not copied.
function flush() {
  if (batch.length) self.postMessage({ type: "found", span, parts: batch }, batch.map((part) => part.buffer));
  if (lastProgress) self.postMessage({ type: "progress", done: lastProgress[0], total: lastProgress[1] });
  batch = [];
  lastProgress = null;
  sent = performance.now();
}

function found(starts) {
  batch.push(starts);
  if (performance.now() - sent > kBatchMs) flush();
}

function progress(done, total) {
  lastProgress = [done, total];
  if (performance.now() - sent > kBatchMs || done === total) flush();
}
