// The page's interface: forms, results, progress, the chart and the address. Every
// pick, search, time and odds figure comes from the module (module.js), every word
// from words.js.
"use strict";
/* global loadWasm, texts */

const kShown = 100; // rows added to a list at a time
const $ = (id) => document.getElementById(id);

let lang = (navigator.languages && navigator.languages[0]) || navigator.language || "ja";
lang = lang.toLowerCase().startsWith("ja") ? "ja" : "en";
const t = (key) => texts[lang][key];

let wasm = null;         // the module on the page's thread
let compiledWasm = null; // compiled, for the workers
let workerUrl = null;

function applyLanguage() {
  document.documentElement.lang = lang;
  for (const element of document.querySelectorAll("[data-t]")) element.textContent = t(element.dataset.t);
  for (const element of document.querySelectorAll("[data-t-label]")) {
    element.setAttribute("aria-label", t(element.dataset.tLabel));
  }
  pickerBoxes().forEach((box, k) => box.setAttribute("aria-label", t("box")(k + 1)));
  $("lang").textContent = t("switchTo");
  $("lang").setAttribute("aria-label", t("switchTo"));
  $("lang").lang = lang === "ja" ? "en" : "ja";
  const status = $("find-status");
  if (status.dataset.state !== "idle") status.textContent = t(status.dataset.state);
  for (const error of document.querySelectorAll(".error[data-refused]")) sayRefusal(error);
  showOdds();
}

// --- the address -----------------------------------------------------------------

// #seed=S, #time=T (each with &draws=N), #find=PICK&from=T1&to=T2[&draws=N], #odds.
// Read with decodeURIComponent, which keeps a '+' of an offset as it is.
function readAddress() {
  const fields = {};
  for (const part of location.hash.replace(/^#/, "").split("&")) {
    if (!part) continue;
    const at = part.indexOf("=");
    const key = at < 0 ? part : part.slice(0, at);
    try {
      fields[key] = at < 0 ? "" : decodeURIComponent(part.slice(at + 1));
    } catch {
      fields[key] = part.slice(at + 1);
    }
  }
  return fields;
}

function address(fields) {
  return "#" + Object.entries(fields).map(([key, value]) => `${key}=${encodeURIComponent(value)}`).join("&");
}

// A form sets the address; the address shows the result, so a link shows it too.
function go(fields) {
  const hash = address(fields);
  if (location.hash === hash) showAddress();
  else location.hash = hash;
}

function showAddress() {
  const fields = readAddress();
  if ("seed" in fields || "time" in fields) {
    const bySeed = "seed" in fields;
    $(bySeed ? "replay-by-seed" : "replay-by-time").checked = true;
    $("replay-start").value = bySeed ? fields.seed : fields.time;
    $("replay-draws").value = fields.draws || "1";
    replay();
    $("replay").scrollIntoView();
  } else if ("find" in fields) {
    $("find-pick").value = fields.find;
    $("find-from").value = fields.from || "";
    $("find-to").value = fields.to || "";
    $("find-draws").value = fields.draws || "1";
    syncGrid();
    find();
    $("find").scrollIntoView();
  } else if ("odds" in fields) {
    $("odds").scrollIntoView();
  }
}

// --- what a player types ------------------------------------------------------------

// The most characters a field takes: four times the longest value any field reads (a
// time with its offset, 25), and short enough for an address.
const kLongest = 100;

// What a field holds, as the module is to read it, or null if it is too long for any
// value. The browser's own compatibility forms (NFKC) turn the full-width digits,
// spaces, commas, colons, signs and letters that a Japanese input method types into
// ASCII, and the Japanese comma, which NFKC keeps, separates numbers as a comma does.
// Half a surrogate pair on its own, which no text can be encoded with, is U+FFFD.
function typed(value) {
  const text = value.trim();
  if (text.length > 2 * kLongest || [...text].length > kLongest) return null;
  return text.replace(/\p{Cs}/gu, "\uFFFD").normalize("NFKC").replaceAll("、", ",").trim();
}

// The named fields of a form as typed() reads them: {values}, or {refusal} of the first
// that is too long, as the module's refusals are made.
function readForm(form, names) {
  const values = {};
  for (const name of names) {
    values[name] = typed($(`${form}-${name}`).value);
    if (values[name] === null) return { refusal: { field: name, refused: "too-long", longest: kLongest } };
  }
  return { values };
}

// --- shared pieces -----------------------------------------------------------------

// Takes the answer to a form's input: a refusal is shown in the page's language and
// its field marked as refused and given the focus; any other answer clears the form's
// last refusal. The answer is kept so that the reason is worded again when the
// language changes. Returns whether it was refused.
function answered(form, answer) {
  const error = $(`${form}-error`);
  if (error.field) markRefused(error.field, error, false);
  error.dataset.refused = answer.refused || (answer.error ? "failed" : "");
  error.answer = answer;
  error.field = error.dataset.refused && answer.field ? $(`${form}-${answer.field}`) : null;
  sayRefusal(error);
  if (error.field) {
    markRefused(error.field, error, true);
    error.field.focus();
  }
  return Boolean(error.dataset.refused);
}

// A refused field is invalid and described by the words of its refusal, as well as by
// what described it before.
function markRefused(field, error, refused) {
  const described = (field.getAttribute("aria-describedby") || "").split(" ").filter((id) => id && id !== error.id);
  if (refused) described.push(error.id);
  if (described.length) field.setAttribute("aria-describedby", described.join(" "));
  else field.removeAttribute("aria-describedby");
  if (refused) field.setAttribute("aria-invalid", "true");
  else field.removeAttribute("aria-invalid");
}

function sayRefusal(error) {
  const { refused } = error.dataset;
  if (!refused) error.textContent = "";
  else error.replaceChildren(t("refused"), ...inLanguages(texts[lang].refusals[refused](error.answer)));
}

// Words as nodes: a text, or a list of texts and {lang, text} for words in another
// language, which are marked as such.
function inLanguages(words) {
  return [].concat(words).map((piece) => (typeof piece === "string" ? piece
    : Object.assign(document.createElement("span"), { lang: piece.lang, textContent: piece.text })));
}

function cell(row, text) {
  const td = document.createElement("td");
  td.textContent = text;
  row.append(td);
}

// Shows the rows of a list of items (anything with a length and at(index)) kShown at a
// time, with a button for the next ones, so that a long list never stalls the page:
// laying out a thousand rows took a search's answer 40 ms more.
function pagedList(body, button, makeRow) {
  let items = [];
  let shown = 0;
  // Shows the rows up to `end`, as far as there are items.
  const showTo = (end) => {
    const fragment = document.createDocumentFragment();
    for (; shown < Math.min(end, items.length); shown++) fragment.append(makeRow(items.at(shown), shown));
    body.append(fragment);
    button.hidden = shown >= items.length;
  };
  button.addEventListener("click", () => showTo(shown + kShown));
  return {
    reset(next) {
      items = next;
      shown = 0;
      body.replaceChildren();
      showTo(kShown);
    },
    // The items have grown: the first kShown rows fill up, the rest wait for the button.
    grown: () => showTo(Math.max(shown, kShown)),
  };
}

// --- the picker -----------------------------------------------------------------------

// The program itself: the clock read once as the page opens, in whole seconds since
// 1970, seeds the generator; the first pick is shown, and the next at each press.
// Nothing is kept: opening the page again is starting the program again.
let pickerStart = null;
const pickerBoxes = () => document.querySelectorAll(".picker-numbers input");

function startPicker(second) {
  pickerStart = wasm.pickerStart(second);
  if (pickerStart.error) return;
  $("picker-utc").textContent = pickerStart.utc || "";
  $("picker-local").textContent = pickerStart.local ? `(${pickerStart.local})` : "";
  $("picker-seed").textContent = String(pickerStart.seed);
  showPick(pickerStart);
}

// Shows a pick, and links its start with every pick shown so far.
function showPick({ pick, press }) {
  pickerBoxes().forEach((box, k) => { box.value = String(pick[k]); });
  const start = pickerStart.utc ? { time: pickerStart.utc } : { seed: String(pickerStart.seed) };
  $("picker-link").href = address({ ...start, draws: String(press + 1) });
}

// A press, as the dialog's button: the next pick, said once as one pick; the focus stays.
$("picker-change").addEventListener("click", () => {
  if (!pickerStart || pickerStart.error) return;
  const next = wasm.pickerNext();
  showPick(next);
  $("picker-said").textContent = t("said")(next.pick);
});

// --- replay ---------------------------------------------------------------------------

const replayList = pagedList($("replay-picks"), $("replay-more"), (pick, press) => {
  const row = document.createElement("tr");
  row.dataset.press = press;
  row.dataset.pick = pick.join(" ");
  cell(row, String(press));
  cell(row, pick.join(" "));
  return row;
});

function replay() {
  if (!wasm) return;
  const bySeed = $("replay-by-seed").checked;
  const { values, refusal } = readForm("replay", ["start", "draws"]);
  const answer = refusal || wasm.replay(values.start, values.draws, bySeed);
  if (answered("replay", answer)) return;
  $("replay-seed").textContent = String(answer.seed);
  $("replay-utc").textContent = answer.utc || "";
  $("replay-local").textContent = answer.local || "";
  replayList.reset(answer.picks);
  $("replay-result").hidden = false;
}

$("replay-form").addEventListener("submit", (event) => {
  event.preventDefault();
  const { values, refusal } = readForm("replay", ["start", "draws"]);
  if (answered("replay", refusal || {})) return;
  go({ [$("replay-by-seed").checked ? "seed" : "time"]: values.start, draws: values.draws });
});

// --- find -----------------------------------------------------------------------------

// The found starts, kept in the buffers they came in: pairs of second and press. A
// search with many presses finds millions, never copied into one buffer. A start's
// times are written out only as its row is shown, or the CSV is asked for.
function foundStarts() {
  const parts = [];
  const ends = []; // the starts up to the end of each part
  return {
    length: 0,
    parts,
    add(starts) {
      parts.push(starts);
      this.length += starts.length / 2;
      ends.push(this.length);
    },
    at(index) {
      let low = 0;
      for (let high = ends.length - 1; low < high;) {
        const middle = (low + high) >> 1;
        if (ends[middle] > index) high = middle;
        else low = middle + 1;
      }
      const offset = 2 * (index - (low ? ends[low - 1] : 0));
      return parts[low].subarray(offset, offset + 2);
    },
  };
}
let found = foundStarts();
const findList = pagedList($("find-results"), $("find-more"), (start) => {
  const [second, utc, local, press] = wasm.foundLines(start).trim().split(",");
  const row = document.createElement("tr");
  Object.assign(row.dataset, { second, utc, local, press });
  cell(row, utc);
  cell(row, local);
  cell(row, press);
  return row;
});
let searcher = null;

function setState(state) {
  const status = $("find-status");
  status.dataset.state = state;
  status.textContent = state === "idle" ? "" : t(state);
  $("find-cancel").disabled = state !== "running";
}

function setCount(count) {
  $("find-count").dataset.count = count;
  $("find-count").textContent = count.toLocaleString(lang === "ja" ? "ja-JP" : "en-US");
}

function stopSearch() {
  if (searcher) searcher.terminate();
  searcher = null;
  keepSpare();
  if (oddsDue) setTimeout(workOutOdds);
}

// A worker with the module handed over; one is kept waiting, so that a search
// starts at once. The next is made once the work is over, not beside it: its start
// took the cores from a whole-clock search.
let spareWorker = null;
function newWorker() {
  const worker = new Worker(workerUrl);
  worker.postMessage({ type: "init", module: compiledWasm });
  return worker;
}
function keepSpare() {
  if (!spareWorker) spareWorker = newWorker();
}
// onMessage(worker, data) takes its messages, and {type: "failed", message} if it fails.
function startWorker(onMessage) {
  const worker = spareWorker || newWorker();
  spareWorker = null;
  worker.onmessage = ({ data }) => onMessage(worker, data);
  worker.onerror = (event) => {
    event.preventDefault();
    onMessage(worker, { type: "failed", message: event.message });
  };
  return worker;
}

function findForm() {
  const read = readForm("find", ["pick", "from", "to", "draws"]);
  if (read.values) read.values.draws ||= "1";
  return read;
}

// A classic script's top-level function takes the place of the browser's own window.find,
// which nothing on the page calls.
// eslint-disable-next-line no-redeclare
function find() {
  if (!wasm) return;
  const { values: input, refusal } = findForm();
  // Refusals come from the same parsers on the page's thread, before a worker starts,
  // so that a bad input leaves the last results in place.
  const check = refusal || wasm.find(input.pick, input.from, input.to, input.draws, true);
  if (answered("find", check)) return;
  stopSearch();
  $("find-csv").hidden = true;
  found = foundStarts();
  findList.reset(found);
  setCount(0);
  $("find-progress").value = 0;
  setState("running");
  performance.mark("find-start");
  searcher = startWorker((worker, data) => {
    if (worker !== searcher) return;
    if (data.type === "found") {
      for (const starts of data.parts) found.add(starts);
      findList.grown();
      setCount(found.length);
    } else if (data.type === "progress") {
      $("find-progress").max = data.total;
      $("find-progress").value = data.done;
    } else if (data.type === "done" || data.type === "failed") {
      performance.mark("find-done");
      stopSearch();
      const answer = data.answer || { error: data.message };
      setState(answered("find", answer) ? "failed" : "done");
      if (!answer.error) offerCsv();
    }
  });
  searcher.postMessage({ type: "find", ...input });
}

// The CSV's lines are written out when it is asked for: most searches are never saved,
// and writing the whole clock's 25,542 took a sixth to a quarter of its search.
function offerCsv() {
  const link = $("find-csv");
  if (link.href.startsWith("blob:")) URL.revokeObjectURL(link.href);
  link.href = "#find-csv";
  link.hidden = false;
}

// Made as the link comes to be used: pressed with any button (a context menu's "save
// link" reads it too), tabbed to, or clicked.
function makeCsv() {
  const link = $("find-csv");
  if (link.href.startsWith("blob:")) return;
  const csv = ["second,utc,local,press\r\n", ...found.parts.map((starts) => wasm.foundLines(starts))];
  link.href = URL.createObjectURL(new Blob(csv, { type: "text/csv" }));
}
for (const type of ["pointerdown", "focus", "click"]) $("find-csv").addEventListener(type, makeCsv);

$("find-form").addEventListener("submit", (event) => {
  event.preventDefault();
  const { values, refusal } = findForm();
  if (answered("find", refusal || {})) return;
  const { pick, ...rest } = values;
  go({ find: pick, ...rest });
});
$("find-cancel").addEventListener("click", () => {
  stopSearch();
  setState("cancelled");
});

// The grid shows the numbers typed, as the module reads them, and a click adds or
// takes away one; while the text cannot be read, it shows what it last could.
let gridNumbers = [];
function syncGrid() {
  const text = typed($("find-pick").value);
  const read = wasm && text !== null ? wasm.numbers(text) : {};
  if (read.numbers) gridNumbers = read.numbers;
  for (const button of $("find-grid").children) {
    button.setAttribute("aria-pressed", gridNumbers.includes(Number(button.dataset.number)));
  }
}
for (let number = 1; number <= 31; number++) {
  const button = document.createElement("button");
  button.type = "button";
  button.dataset.number = number;
  button.textContent = number;
  button.setAttribute("aria-pressed", "false");
  button.addEventListener("click", () => {
    const kept = gridNumbers.filter((shown) => shown !== number);
    if (kept.length === gridNumbers.length) kept.push(number);
    $("find-pick").value = kept.sort((a, b) => a - b).join(" ");
    syncGrid();
  });
  $("find-grid").append(button);
}
$("find-pick").addEventListener("input", syncGrid);

// --- odds -----------------------------------------------------------------------------

// The chart is laid out for the width it is given, a unit a CSS pixel, so that its
// labels keep the page's small text size however narrow the window; where the
// numbers' labels would touch, only 1 and every fifth are labelled. It is drawn again
// when its width changes.
let chartExcesses = null;

function drawChart(excesses) {
  chartExcesses = excesses;
  const numbers = excesses.map(Number);
  const svg = $("odds-chart");
  const ns = "http://www.w3.org/2000/svg";
  const make = (name, attributes, text) => {
    const element = document.createElementNS(ns, name);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
    if (text !== undefined) element.textContent = text;
    svg.append(element);
    return element;
  };
  svg.replaceChildren();
  const em = parseFloat(getComputedStyle(svg).fontSize);
  const width = Math.max(16 * em, Math.round(svg.getBoundingClientRect().width));
  const height = Math.round(15 * em), top = Math.round(1.3 * em), bottom = Math.round(1.9 * em);
  svg.setAttribute("viewBox", `0 0 ${width} ${height}`);
  const largest = Math.max(0.01, ...numbers.map(Math.abs));
  const scale = (height - top - bottom) / 2 / largest;
  const zero = top + (height - top - bottom) / 2;
  // The axis's labels first: the bars start where the widest of them ends.
  const axis = [[0, "5/31"], ...[largest, -largest].map((value) => [value, `${value > 0 ? "+" : ""}${value.toFixed(3)}%`])]
    .map(([value, text]) => [value, make("text", { "text-anchor": "end" }, text)]);
  const left = Math.ceil(Math.max(...axis.map(([, label]) => label.getBBox().width))) + 8;
  for (const [value, label] of axis) {
    label.setAttribute("x", left - 4);
    label.setAttribute("y", zero - value * scale + em / 3);
  }
  make("line", { x1: left, x2: width - 4, y1: zero, y2: zero, class: "axis" });
  const step = (width - left - 8) / 31;
  const everyNumber = step >= 1.6 * em;
  numbers.forEach((excess, index) => {
    const x = left + index * step + step / 8;
    const y = excess >= 0 ? zero - excess * scale : zero;
    const bar = make("rect", {
      x: x.toFixed(2), y: y.toFixed(2), width: (step * 3 / 4).toFixed(2),
      height: Math.max(0.5, Math.abs(excess) * scale).toFixed(2), class: excess >= 0 ? "above" : "below",
    });
    bar.dataset.number = index + 1;
    bar.dataset.excess = excesses[index];
    const title = document.createElementNS(ns, "title");
    title.textContent = `${t("number")} ${index + 1}: ${excesses[index]} % ${t("excess")}`;
    bar.append(title);
    if (everyNumber || index === 0 || (index + 1) % 5 === 0)
      make("text", { x: x + step * 3 / 8, y: height - em / 2, "text-anchor": "middle" }, String(index + 1));
  });
}
new ResizeObserver(() => {
  if (chartExcesses) drawChart(chartExcesses);
}).observe($("odds-chart"));

// The figures of each model, by name, once worked out: they never change. The five
// values independent take tens of milliseconds, a hundred in WebKit: they are worked out
// once the page is ready or, while a search runs (as one that a link asks for does at
// once), when it is over or a second on, whichever is first. Beside the search, they held
// its answer back by 45 to 55 ms in Chromium and Firefox. The generator's come once its
// states are counted.
const odds = {};
let oddsDue = null; // while a search holds them back, the timer that works them out at the latest
function workOutOdds() {
  if (odds.independent) return;
  if (searcher && !oddsDue) {
    oddsDue = setTimeout(workOutOdds, 1000);
    return;
  }
  clearTimeout(oddsDue);
  odds.independent = wasm.odds("independent");
  showOdds();
}

// Words the reports and, for the model chosen, the chart and the extremes.
function showOdds() {
  for (const model of ["independent", "generator"]) {
    if (odds[model]) $(`odds-${model}-report`).textContent = t("report")(odds[model]);
  }
  const shown = odds[$("odds-model").value];
  if (!shown) return;
  drawChart(shown.numbers);
  const describe = (side) => `${side.picks.map((pick) => pick.join(" ")).join(", ")} (${t("ratio")} ${side.ratio})`;
  $("odds-extremes").textContent = `${t("most")}: ${describe(shown.most)} / ${t("least")}: ${describe(shown.least)}`;
}

function pickOdds() {
  const { values, refusal } = readForm("odds", ["pick"]);
  const independent = refusal || wasm.pickOdds("independent", values.pick);
  if (answered("odds", independent)) return;
  const generator = odds.generator ? wasm.pickOdds("generator", values.pick) : null;
  const result = $("odds-pick-result");
  result.dataset.independentRatio = independent.ratio;
  if (generator) result.dataset.generatorRatio = generator.ratio;
  result.textContent = t("pickChance")(independent.pick.join(" "), independent.ratio, generator && generator.ratio);
}

$("odds-pick-form").addEventListener("submit", (event) => {
  event.preventDefault();
  pickOdds();
});
$("odds-model").addEventListener("change", showOdds);

// The count over all 2^32 states, in parts shared out over a few workers.
$("odds-count").addEventListener("click", () => {
  const button = $("odds-count");
  button.disabled = true;
  button.textContent = t("counting");
  const parts = wasm.generatorParts();
  const progress = $("odds-progress");
  progress.max = parts;
  progress.value = 0;
  let next = 0;
  const workers = [];
  const give = (worker) => {
    if (next < parts) worker.postMessage({ type: "part", part: next++ });
    else worker.terminate();
  };
  const end = () => {
    workers.forEach((worker) => worker.terminate());
    keepSpare();
    button.textContent = t("count");
  };
  const counted = (worker, data) => {
    if (data.type === "failed") {
      end();
      button.disabled = false;
      answered("odds", { error: data.message });
      return;
    }
    if (data.type !== "part") return;
    const added = wasm.addPart(data.counts);
    progress.value = added;
    give(worker);
    if (added === parts) {
      end();
      odds.generator = wasm.odds("generator");
      $("odds-model").querySelector("[value=generator]").disabled = false;
      showOdds();
      if ($("odds-pick").value.trim()) pickOdds();
    }
  };
  for (let i = 0; i < Math.max(1, Math.min(4, navigator.hardwareConcurrency || 2)); i++) {
    workers.push(startWorker(counted));
    give(workers[i]);
  }
});

// --- start ----------------------------------------------------------------------------

async function start() {
  const text = $("wasm-module").textContent.trim();
  const packed = Uint8Array.fromBase64 ? Uint8Array.fromBase64(text) : Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  const bytes = await new Response(new Blob([packed]).stream().pipeThrough(new DecompressionStream("gzip"))).arrayBuffer();
  compiledWasm = await WebAssembly.compile(bytes);
  wasm = await loadWasm(compiledWasm);
  workerUrl = URL.createObjectURL(new Blob([$("worker-source").textContent], { type: "text/javascript" }));
  keepSpare();
  $("zone").textContent = wasm.zone;
  // The clock, read once: the picker's start, and the day the forms begin at.
  const second = Math.floor(Date.now() / 1000);
  const now = wasm.time(second);
  $("replay-start").value = now.local.slice(0, 19);
  $("find-from").value = now.local.slice(0, 10) + "T00:00:00";
  $("find-to").value = now.local.slice(0, 10) + "T23:59:59";
  applyLanguage();
  startPicker(second);
  $("loading").hidden = true;
  document.body.dataset.ready = "true";
  performance.mark("ready"); // for the benchmarks, as are the marks of a search
  showAddress();
  setTimeout(workOutOdds);
}

$("lang").addEventListener("click", () => {
  lang = lang === "ja" ? "en" : "ja";
  applyLanguage();
});
window.addEventListener("hashchange", showAddress);
applyLanguage();
start().catch((error) => {
  $("loading").replaceChildren(t("cannotRun"), ...inLanguages({ lang: "en", text: error.message }));
});
