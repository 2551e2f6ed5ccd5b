// The page's interface: forms, results, progress, the chart and the address. Every
// pick, search, time and odds figure comes from the module (module.js), every word
// from words.js.
"use strict";
/* global loadWasm, texts */

const kShown = 25; // rows added to a list at a time: a phone's few screens
const $ = (id) => document.getElementById(id);

let lang = (navigator.languages && navigator.languages[0]) || navigator.language || "ja";
lang = lang.toLowerCase().startsWith("ja") ? "ja" : "en";
const t = (key) => texts[lang][key];

let wasm = null;         // the module on the page's thread
let compiledWasm = null; // compiled, for the workers
let workerUrl = null;

function applyLanguage() {
  document.documentElement.lang = lang;
  for (const element of document.querySelectorAll("[data-t]")) {
    element.replaceChildren(...inLanguages(t(element.dataset.t)));
  }
  for (const element of document.querySelectorAll("[data-t-label]")) {
    element.setAttribute("aria-label", t(element.dataset.tLabel));
  }
  for (const element of document.querySelectorAll("[data-press-name]")) {
    element.textContent = t("pressName")(Number(element.dataset.pressName));
  }
  for (const element of document.querySelectorAll(".reading")) fillReading(element);
  $("lang").textContent = t("switchTo");
  $("lang").setAttribute("aria-label", t("switchTo"));
  $("lang").lang = lang === "ja" ? "en" : "ja";
  sayState();
  setCount(found.length);
  for (const error of document.querySelectorAll(".error[data-refused]")) sayRefusal(error);
  if (pickerKept) $("picker-kept").textContent = t(pickerKept);
  showOdds();
}

// --- the address -----------------------------------------------------------------

// #seed=S, #time=T (each with &draws=N), #find=PICK&from=T1&to=T2[&draws=N]; or a
// section's name alone, #picker, #replay, #find or #odds.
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

// The whole address of a fragment, as a link to keep or send.
const fullAddress = (hash) => location.href.replace(/#.*$/, "") + hash;

// What a form answered goes into the address, so that a link shows it again. It is
// shown already, so the address changes without showing it once more.
function remember(hash) {
  if (location.hash !== hash) history.pushState(null, "", hash);
}

// An address with values shows their result. A section's bare name (#find), as the
// page's navigation links to, only moves there: it changes no field.
function showAddress() {
  if (!location.hash.includes("=")) {
    const section = location.hash && document.getElementById(location.hash.slice(1));
    if (section && section.tagName === "SECTION") section.scrollIntoView();
    return;
  }
  const fields = readAddress();
  if ("seed" in fields || "time" in fields) {
    const bySeed = "seed" in fields;
    $(bySeed ? "replay-by-seed" : "replay-by-time").checked = true;
    showChoosers();
    $("replay-start").value = bySeed ? fields.seed : fields.time;
    $("replay-draws").value = fields.draws || "1";
    choosers.forEach(syncChooser);
    replay(false);
    $("replay").scrollIntoView();
  } else if ("find" in fields) {
    $("find-pick").value = fields.find;
    $("find-from").value = fields.from || "";
    $("find-to").value = fields.to || "";
    $("find-draws").value = fields.draws || "1";
    syncGrid();
    choosers.forEach(syncChooser);
    find(false);
    $("find").scrollIntoView();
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

// The platform's own date-and-time picker beside each time field, where the browser has
// one: what is picked goes into the field as a local time, and what is typed into the
// field shows in the picker once the module can read it. They are made once the page is
// ready: Firefox builds a picker's parts as it is made, which held the first pick back.
const choosers = [];

function addChoosers() {
  for (const id of ["replay-start", "find-from", "find-to"]) {
    const chooser = Object.assign(element("input", "choose"), { type: "datetime-local", step: "1", id: `${id}-choose` });
    if (chooser.type !== "datetime-local") return;
    chooser.dataset.for = id;
    const label = Object.assign(element("label", "choose", t("chooseTime")), { htmlFor: chooser.id });
    label.dataset.t = "chooseTime";
    $(id).after(label, chooser);
    // Some browsers tell of an input as the focus only passes through the picker: only a
    // time other than the one it was given is the player's.
    chooser.addEventListener("input", () => {
      if (chooser.value && chooser.value !== chooser.dataset.shows) $(id).value = chooser.value;
      chooser.dataset.shows = chooser.value;
    });
    $(id).addEventListener("input", () => syncChooser(chooser));
    choosers.push(chooser);
    syncChooser(chooser);
  }
  showChoosers();
}

function showChoosers() {
  for (const chooser of choosers) {
    chooser.hidden = chooser.previousElementSibling.hidden =
      chooser.dataset.for === "replay-start" && $("replay-by-seed").checked;
  }
}

function syncChooser(chooser) {
  const text = typed($(chooser.dataset.for).value);
  const read = wasm && text ? wasm.readTime(text) : {};
  chooser.value = read.local ? read.local.slice(0, 19) : "";
  chooser.dataset.shows = chooser.value;
}
for (const radio of document.querySelectorAll("#replay-form [name=by]")) radio.addEventListener("change", showChoosers);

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

// Words as nodes: a text, or a list of texts, {lang, text} for words in another
// language, which are marked as such, {figure} for a number or a pick, which is never
// cut across lines, and {time} for an ISO time, written as the player reads it.
// An ISO time in a text is kept as a figure too: a line may otherwise break at its hyphens.
function inLanguages(words) {
  return [].concat(words).flatMap((piece) => {
    if (typeof piece === "string") {
      return piece.split(/(\d{4}-\d\d-\d\dT[\d:]+(?:Z|[+-][\d:]+)?)/)
        .map((text, k) => (k % 2 ? element("span", "figure", text) : text)).filter((text) => text !== "");
    }
    if ("figure" in piece) return element("span", "figure", piece.figure);
    if ("time" in piece) return timeNode(piece.time);
    return Object.assign(element("span", "", piece.text), { lang: piece.lang });
  });
}

function element(name, className, text) {
  const made = document.createElement(name);
  if (className) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

function cell(row, text) {
  row.append(element("td", "", text));
}

// A result shown from a form comes into view, its heading taking the focus, which a
// screen reader then reads out.
function bringIntoView(heading) {
  heading.focus({ preventScroll: true });
  heading.scrollIntoView({ block: "start" });
}

// Shows the rows of a list of items (anything with a length and at(index)) kShown at a
// time, with a button for the next ones, so that a long list never stalls the page:
// laying out a thousand rows took a search's answer 40 ms more, and a hundred found
// starts, each with its times as read, 35 ms in Chromium.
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

// --- times as a player reads them ------------------------------------------------------

// Each language's way of writing a date, a time of day and a zone's name. The date
// and the time of day are written from a clock face the module worked out, read as
// if UTC, so that what is shown is the module's time to the second; the zone is
// named as the browser names its own at that moment.
const formats = {};
function formatsOf(language) {
  formats[language] ||= {
    date: new Intl.DateTimeFormat(language, { year: "numeric", month: language === "ja" ? "long" : "short",
      day: "numeric", weekday: "short", timeZone: "UTC" }),
    clock: new Intl.DateTimeFormat(language, { hour: "numeric", minute: "2-digit", second: "2-digit",
      hourCycle: "h23", timeZone: "UTC" }),
    zone: new Intl.DateTimeFormat(language, { timeZoneName: "long" }),
  };
  return formats[language];
}

// The clock face of an ISO time as the module writes it, as a moment read as if UTC.
function face(iso) {
  const [year, month, day, hour, minute, second] = iso.match(/^(\d+)-(\d+)-(\d+)T(\d+):(\d+):(\d+)/).slice(1).map(Number);
  const date = new Date(0);
  date.setUTCFullYear(year, month - 1, day);
  date.setUTCHours(hour, minute, second);
  return date;
}

// A <time> of an ISO time: its date and its time of day, each kept on one line.
function timeNode(iso) {
  const { date, clock } = formatsOf(lang);
  const shown = face(iso);
  const node = element("time");
  node.dateTime = iso;
  node.append(element("span", "", date.format(shown)), " ", element("span", "", clock.format(shown)));
  return node;
}

// A moment as a player reads it: local time first with its zone named, then UTC.
function readingNode(utc, local) {
  const node = element("span", "reading");
  Object.assign(node.dataset, { utc, local });
  fillReading(node);
  return node;
}

function fillReading(node) {
  const { utc, local } = node.dataset;
  const zone = formatsOf(lang).zone.formatToParts(face(utc)).find((part) => part.type === "timeZoneName");
  const inUtc = element("span", "utc");
  inUtc.append(t("utcOpen"), timeNode(utc), t("utcClose"));
  node.replaceChildren(timeNode(local), " ", element("span", "zone", zone ? zone.value : ""), " ", inUtc);
}

// --- the picker -----------------------------------------------------------------------

// The program itself: the clock read once as the page opens, in whole seconds since
// 1970, seeds the generator; the first pick is shown, and the next at each press.
// Nothing is kept: opening the page again is starting the program again.
let pickerStart = null;
const pickerShown = []; // every pick shown since the page opened, the first first
let pickerKept = "";    // what the last copy or share said, by its key
const pickerBoxes = () => document.querySelectorAll(".picker-numbers .box");

function startPicker(second) {
  pickerStart = wasm.pickerStart(second);
  if (pickerStart.error) return;
  if (pickerStart.utc) $("picker-time").replaceChildren(readingNode(pickerStart.utc, pickerStart.local));
  $("picker-seed").textContent = String(pickerStart.seed);
  showPick(pickerStart);
}

// The address that replays every pick shown so far.
function pickerAddress() {
  const start = pickerStart.utc ? { time: pickerStart.utc } : { seed: String(pickerStart.seed) };
  return address({ ...start, draws: String(pickerShown.length) });
}

// Shows a pick, lists it first among those shown, and links its start with every one.
function showPick({ pick, press }) {
  pickerBoxes().forEach((box, k) => { box.textContent = String(pick[k]); });
  pickerShown.push({ press, pick });
  const item = element("li");
  Object.assign(item.dataset, { press, pick: pick.join(" ") });
  const name = element("span", "press");
  name.dataset.pressName = press;
  name.textContent = t("pressName")(press);
  item.append(name, " ", element("span", "pick", pick.join(" ")));
  $("picker-history").prepend(item);
  const hash = pickerAddress();
  $("picker-link").href = hash;
  $("picker-address").textContent = fullAddress(hash);
}

// A press, as the dialog's button: the next pick, said once as one pick; the focus stays.
$("picker-change").addEventListener("click", () => {
  if (!pickerStart || pickerStart.error) return;
  const next = wasm.pickerNext();
  showPick(next);
  $("picker-said").textContent = t("said")(next.pick);
});

// The picks shown so far as a text to keep: their start, its seed, each pick, and the
// link that replays them, in the page's language.
function keptText() {
  const reading = pickerStart.utc ? readingNode(pickerStart.utc, pickerStart.local).textContent : "";
  const picks = pickerShown.map(({ press, pick }) => ({ name: t("pressName")(press), pick }));
  return t("kept")({ reading, seed: pickerStart.seed, picks, link: fullAddress(pickerAddress()) });
}

function sayKept(key) {
  pickerKept = key;
  $("picker-kept").textContent = t(key);
}

// Copies the text to the clipboard where the browser lets the page; elsewhere shows it
// selected, for the player to copy as they copy any text.
async function keep(text) {
  const area = $("picker-copy-text");
  try {
    await navigator.clipboard.writeText(text);
    area.hidden = true;
    sayKept("copied");
    return;
  } catch {
    // No clipboard for the page: the selection instead.
  }
  area.value = text;
  area.hidden = false;
  area.focus();
  area.select();
  let copied = false;
  try {
    copied = document.execCommand("copy");
  } catch {
    copied = false;
  }
  sayKept(copied ? "copied" : "selectToCopy");
}

$("picker-copy").addEventListener("click", () => {
  if (pickerStart && !pickerStart.error) keep(keptText());
});
// Shares through the system's own sheet where the browser has one, and copies elsewhere.
$("picker-share").addEventListener("click", async () => {
  if (!pickerStart || pickerStart.error) return;
  const text = keptText();
  if (navigator.share) {
    try {
      await navigator.share({ title: t("title"), text });
      sayKept("shared");
      return;
    } catch (error) {
      if (error.name === "AbortError") return;
    }
  }
  keep(text);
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

// Shows the picks of the start in the form; a refusal takes the last result away.
// Returns the values read, or null if refused.
function replay(fromForm) {
  if (!wasm) return null;
  const bySeed = $("replay-by-seed").checked;
  const { values, refusal } = readForm("replay", ["start", "draws"]);
  const answer = refusal || wasm.replay(values.start, values.draws, bySeed);
  if (answered("replay", answer)) {
    $("replay-result").hidden = true;
    $("replay-seed").textContent = "";
    $("replay-time").replaceChildren();
    replayList.reset([]);
    return null;
  }
  $("replay-seed").textContent = String(answer.seed);
  $("replay-time").replaceChildren(answer.utc ? readingNode(answer.utc, answer.local) : "");
  for (const fact of [$("replay-time"), $("replay-time").previousElementSibling]) fact.hidden = !answer.utc;
  replayList.reset(answer.picks);
  $("replay-result").hidden = false;
  document.body.dataset.last = "replay";
  if (fromForm) bringIntoView($("replay-result-title"));
  return values;
}

$("replay-form").addEventListener("submit", (event) => {
  event.preventDefault();
  const values = replay(true);
  if (values) remember(address({ [$("replay-by-seed").checked ? "seed" : "time"]: values.start, draws: values.draws }));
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
// A found start: when it was, local and UTC, after which press, and a link to its replay.
const findList = pagedList($("find-results"), $("find-more"), (start) => {
  const [second, utc, local, press] = wasm.foundLines(start).trim().split(",");
  const item = element("li");
  Object.assign(item.dataset, { second, utc, local, press });
  const pressed = element("span", "press");
  pressed.dataset.pressName = press;
  pressed.textContent = t("pressName")(Number(press));
  const link = element("a", "", t("replayThis"));
  link.dataset.t = "replayThis";
  link.href = address({ time: utc, draws: String(Number(press) + 1) });
  item.append(readingNode(utc, local), " ", pressed, " ", link);
  return item;
});
let search = null; // the search running (searchInParts)

// The search's progress and its Cancel show while it runs; its words say how it ended.
function setState(state) {
  $("find-status").dataset.state = state;
  sayState();
  $("find-cancel").disabled = state !== "running";
  $("find-running").hidden = state !== "running";
}

// The search's state in words; once cancelled, with how far it had gone.
function sayState() {
  const status = $("find-status");
  const { state } = status.dataset;
  const progress = $("find-progress");
  const share = Math.floor((100 * progress.value) / progress.max);
  status.textContent = state === "idle" ? "" : state === "cancelled" ? t("cancelledAt")(share) : t(state);
}

function setCount(count) {
  $("find-count").dataset.count = count;
  $("find-count").textContent = count.toLocaleString(lang === "ja" ? "ja-JP" : "en-US");
}

// Ends the search: its workers, done, wait for the next one; cut short (Cancel, a new
// search), those busy are ended wherever they are, and others made to wait in their place.
function stopSearch(done) {
  if (search) search.stop(done);
  search = null;
  if (oddsDue) setTimeout(workOutOdds);
  if (!calibration && calibrationDue) setTimeout(calibrate);
}

// --- the workers ----------------------------------------------------------------------

// The page's workers, each with the compiled module handed over, are made once and kept
// for the searches and parts after: a new one runs its first search on the engine's
// quickly made code. As many wait as run side by side (`cores`), so that a search starts
// at once. A new one is made once work is over, not beside it: its start took a core from
// a search.
const waiting = [];
let cores = 0; // how many workers run side by side; 0 until calibrate() has found it
// Until then, as many as the browser reports, at most two: more than run side by side
// took cores from each other, and two are found on all but the smallest machines.
const workersKept = () => cores || Math.min(2, navigator.hardwareConcurrency || 1);
function newWorker() {
  workerUrl ||= URL.createObjectURL(new Blob([$("worker-source").textContent], { type: "text/javascript" }));
  const worker = new Worker(workerUrl);
  worker.postMessage({ type: "init", module: compiledWasm });
  document.body.dataset.workersMade = Number(document.body.dataset.workersMade || 0) + 1;
  return worker;
}
// Made in the place of those ended, or the first, while fewer wait than run side by side.
function keepSpare() {
  while (waiting.length < workersKept()) waiting.push(newWorker());
}
// onMessage(worker, data) takes its messages, and {type: "failed", message} if it fails.
function startWorker(onMessage) {
  const worker = waiting.pop() || newWorker();
  worker.onmessage = ({ data }) => onMessage(worker, data);
  worker.onerror = (event) => {
    event.preventDefault();
    onMessage(worker, { type: "failed", message: event.message });
  };
  return worker;
}
// A worker whose work is over waits for the next, while fewer wait than run side by side.
function release(worker) {
  worker.onmessage = worker.onerror = null;
  if (waiting.length < workersKept()) waiting.push(worker);
  else worker.terminate();
}

// How many workers run side by side: the cores the browser reports, which some report
// past what the page may use (all the machine's, whatever share of them it has), so
// found by timing small pieces of the count in one worker, then in 2, 4... at once: k
// workers on c cores count what c count. Done once, in
// the background when no search runs beside it, or at once for the count
// (calibrate(true)). Its workers are the ones kept waiting.
const kMostWorkers = 16; // the count's parts: more could never help it
const kLeastGain = 1.4; // what twice the workers must count, against half as many
// Pieces a new worker counts first: WebKit's optimised code came to each of its workers
// after some 50 ms of its own.
const kWarmPieces = 40;
// How long the workers count at a time, and the last part of it that is timed: the
// better of two such rounds, since a round now and then ran at half speed or less.
const kSampleMs = 40;
const kTimedMs = 20;
let calibration = null; // the promise of `cores`, once asked for
let calibrationDue = false; // asked for while a search ran
let timing = false; // while it times the workers
let calibrationDisturbed = false; // a search started while it timed
function calibrate(now) {
  if (calibration) return calibration;
  if (search && !now) {
    calibrationDue = true;
    return null;
  }
  calibrationDue = false;
  calibrationDisturbed = false;
  calibration = (async () => {
    timing = true;
    const reported = Math.max(1, Math.min(kMostWorkers, navigator.hardwareConcurrency || 1));
    const workers = [];
    let found = 1;
    try {
      // How many pieces one worker counts a millisecond alone, past the engine's quickly
      // made code.
      workers.push(startWorker(() => {}));
      await warmed(workers);
      let { alone } = await sampledBy(workers, kSampleMs);
      if (!alone) throw new Error("the worker counted nothing");
      // Then 2, 4... at once, as long as twice the workers count clearly more and each
      // had a core, up to as many as reported: k workers on c cores count what c count.
      // Each new one counts a while first, for its module and the engine's optimised code.
      let had = 1;
      for (let count = 1; count < reported && found === count;) {
        const before = count;
        count = Math.min(2 * count, reported);
        const added = [];
        while (workers.length + added.length < count) added.push(startWorker(() => {}));
        await warmed(added);
        workers.push(...added);
        const round = await sampledBy(workers, kSampleMs);
        // A worker of these that counted quicker shows that one alone was held back, and
        // so does one timed alone again: on a machine busy with more than the page, the
        // first was timed while others had the cores, and twice the workers then seemed
        // to count more than the cores could.
        const again = await sampledBy([workers[0]], kSampleMs);
        alone = Math.max(alone, round.alone, again.alone);
        const side = round.counted / alone;
        if (side < kLeastGain * had) break;
        // As many as they had cores between them, give or take a quarter of one.
        found = Math.min(count, Math.max(before + 1, Math.ceil(side - 0.25)));
        had = side;
      }
      cores = found;
      workers.forEach(release);
    } catch {
      cores = 1;
      workers.forEach((worker) => worker.terminate());
      keepSpare();
    }
    timing = false;
    // A search that started meanwhile took a core from the timing: once it is over, it
    // is timed again, and only a count that stays is written on the page.
    if (calibrationDisturbed) {
      calibration = null;
      calibrationDue = true;
    } else {
      document.body.dataset.cores = cores;
    }
    return cores;
  })();
  return calibration;
}
// The workers count pieces side by side for ms: how many they counted a millisecond,
// over the last kTimedMs of it or less, while all of them were counting, and the most
// that one of them did alone. Timed by the workers: the page's own clock would add the
// messages' way.
async function sampledBy(workers, ms) {
  const [first, second] = [await sampledOnce(workers, ms), await sampledOnce(workers, ms)];
  return first.counted > second.counted ? first : second;
}

async function sampledOnce(workers, ms) {
  const until = performance.timeOrigin + performance.now() + ms;
  const ends = await Promise.all(workers.map((worker) => sampled(worker, { until })));
  const from = Math.max(until - kTimedMs, ...ends.map((times) => times[0]));
  const to = Math.min(...ends.map((times) => times.at(-1)));
  const each = ends.map((times) => times.filter((end) => end > from && end <= to).length / (to - from));
  return to > from ? { counted: each.reduce((sum, rate) => sum + rate, 0), alone: Math.max(...each) }
    : { counted: 0, alone: 0 };
}

function warmed(workers) {
  return Promise.all(workers.map((worker) => sampled(worker, { pieces: kWarmPieces })));
}

// When each piece the worker counted, as asked, ended.
function sampled(worker, asked) {
  return new Promise((resolve, reject) => {
    worker.onmessage = ({ data }) => data.type === "sampled" && resolve(data.ends);
    worker.onerror = (event) => {
      event.preventDefault();
      reject(new Error(event.message));
    };
    worker.postMessage({ type: "sample", ...asked });
  });
}

function findForm() {
  const read = readForm("find", ["pick", "from", "to", "draws"]);
  if (read.values) read.values.draws ||= "1";
  return read;
}

// Starts a search of the form's input. Returns the values read, or null if refused: a
// refusal ends the search before it and takes its result away.
// A classic script's top-level function takes the place of the browser's own window.find,
// which nothing on the page calls.
// eslint-disable-next-line no-redeclare
function find(fromForm) {
  if (!wasm) return null;
  const { values: input, refusal } = findForm();
  // Refusals come from the same parsers on the page's thread, before a worker starts.
  const check = refusal || wasm.find(input.pick, input.from, input.to, input.draws);
  const refused = answered("find", check);
  stopSearch();
  $("find-csv").hidden = true;
  found = foundStarts();
  findList.reset(found);
  setCount(0);
  $("find-progress").value = 0;
  $("find-result").hidden = refused;
  if (refused) {
    setState("idle");
    return null;
  }
  setState("running");
  document.body.dataset.last = "find";
  if (fromForm) bringIntoView($("find-result-title"));
  performance.mark("find-start");
  if (timing) calibrationDisturbed = true;
  const workers = searchWorkers();
  $("find-progress").dataset.workers = workers;
  search = searchInParts(check, workers, {
    found(parts) {
      for (const starts of parts) found.add(starts);
      findList.grown();
      setCount(found.length);
    },
    progress(done, total) {
      $("find-progress").max = total;
      $("find-progress").value = done;
    },
    over(answer) {
      performance.mark("find-done");
      stopSearch(!answer.error);
      setState(answered("find", answer) ? "failed" : "done");
      if (!answer.error) offerCsv();
    },
  });
  return input;
}

// How many workers a search runs in: as many as run side by side, or, where the page's
// tests set it, `data-search-workers` on the body.
function searchWorkers() {
  return Number(document.body.dataset.searchWorkers) || workersKept();
}

// A search in parts over `count` workers, put together as find.h says: first the states
// that give the pick, a part at a time to each worker free, joined in order of part and
// handed to each worker; then the window's spans, one at a time to each worker free. A
// span's starts are shown once every span before it has ended, and kept until then; at
// most two spans a worker are handed out past the first not ended, so that few are kept.
// Each worker tells its own part's progress, and the bar shows their sum. on.found(parts)
// takes starts as a worker hands them over, on.progress(done, total), and on.over(answer)
// the end, {} or {error}. Returns {stop(done)}, which releases the workers, or, cut short,
// ends those busy at once.
const kPartsAWorker = 8; // so that a worker slow to start holds the others up little
function searchInParts(asked, count, on) {
  const parts = kPartsAWorker * count;
  const plan = wasm.findPlan(asked, parts);
  const total = Math.max(1, plan.work || 0);
  const stateParts = plan.worksBack ? parts : 0;
  const partStates = [];
  let states = stateParts ? null : new Uint32Array(0); // all, once every part is in
  let partsIn = 0;
  let nextPart = 0;
  let nextSpan = 0;
  let shown = 0; // the spans whose starts are all shown
  const early = new Map(); // a span's starts found before every span before it ended
  const ended = new Set(); // spans ended, not yet shown
  const haveStates = new Set();
  const idle = new Set();
  const doing = new Map(); // each worker's progress in its part
  let doneBefore = 0; // the progress of the parts ended
  let over = false;

  const tell = () => on.progress(Math.min(total - 1, doneBefore + [...doing.values()].reduce((a, b) => a + b, 0)),
    total);
  const give = (worker) => {
    idle.delete(worker);
    if (nextPart < stateParts) {
      worker.postMessage({ type: "states", asked, part: nextPart++, parts });
    } else if (states && nextSpan < plan.spans && nextSpan < shown + 2 * count) {
      worker.postMessage({ type: "span", asked, parts, span: nextSpan++, states: haveStates.has(worker) ? null : states });
      haveStates.add(worker);
    } else {
      idle.add(worker);
    }
  };
  const partEnded = (worker) => {
    doneBefore += doing.get(worker);
    doing.set(worker, 0);
  };
  const finish = (answer) => {
    over = true;
    on.over(answer);
  };
  const message = (worker, data) => {
    if (over) return;
    if (data.type === "progress") {
      doing.set(worker, data.done);
      tell();
    } else if (data.type === "found") {
      if (data.span === shown) on.found(data.parts);
      else early.set(data.span, [...(early.get(data.span) || []), ...data.parts]);
    } else if (data.type === "states") {
      partEnded(worker);
      partStates[data.part] = data.states;
      if (++partsIn === stateParts) states = joined(partStates);
      [worker, ...idle].forEach(give);
    } else if (data.type === "span" && data.answer.error) {
      finish(data.answer);
    } else if (data.type === "span") {
      partEnded(worker);
      ended.add(data.span);
      while (ended.delete(shown)) {
        shown += 1;
        if (early.has(shown)) on.found(early.get(shown));
        early.delete(shown);
      }
      if (shown === plan.spans) {
        on.progress(total, total);
        finish({});
      } else {
        [worker, ...idle].forEach(give);
      }
    } else if (data.type === "failed") {
      finish({ error: data.message });
    }
  };
  const workers = [];
  for (let i = 0; i < count; i++) {
    const worker = startWorker(message);
    workers.push(worker);
    doing.set(worker, 0);
  }
  if (plan.error) {
    workers.forEach((worker) => idle.add(worker));
    setTimeout(() => finish(plan));
  } else {
    tell();
    workers.forEach(give);
  }
  return {
    stop(done) {
      over = true;
      for (const worker of workers) {
        if (done || idle.has(worker)) release(worker);
        else worker.terminate();
      }
      keepSpare();
    },
  };
}

// Typed arrays one after another in one.
function joined(arrays) {
  const all = new arrays[0].constructor(arrays.reduce((length, array) => length + array.length, 0));
  let at = 0;
  for (const array of arrays) {
    all.set(array, at);
    at += array.length;
  }
  return all;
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
  const values = find(true);
  if (values) {
    const { pick, ...rest } = values;
    remember(address({ find: pick, ...rest }));
  }
});
// What was found before Cancel stays, with how far the search had gone and its CSV.
$("find-cancel").addEventListener("click", () => {
  stopSearch();
  setState("cancelled");
  offerCsv();
  $("find-go").focus();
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
  const button = element("button", "", String(number));
  button.type = "button";
  button.dataset.number = number;
  button.tabIndex = number === 1 ? 0 : -1;
  button.setAttribute("aria-pressed", "false");
  button.addEventListener("click", () => {
    const kept = gridNumbers.filter((shown) => shown !== number);
    if (kept.length === gridNumbers.length) kept.push(number);
    $("find-pick").value = kept.sort((a, b) => a - b).join(" ");
    syncGrid();
    focusInGrid(button);
  });
  $("find-grid").append(button);
}
$("find-pick").addEventListener("input", syncGrid);

// The grid is one stop for Tab, as a toolbar is: the arrow keys move within it, Up and
// Down by a row as it is laid out, Home and End to its ends.
function focusInGrid(button) {
  for (const other of $("find-grid").children) other.tabIndex = other === button ? 0 : -1;
  button.focus();
}
$("find-grid").addEventListener("keydown", (event) => {
  const buttons = [...$("find-grid").children];
  const at = buttons.indexOf(document.activeElement);
  if (at < 0 || event.altKey || event.ctrlKey || event.metaKey) return;
  const row = buttons.filter((button) => button.offsetTop === buttons[0].offsetTop).length;
  const to = { ArrowLeft: at - 1, ArrowRight: at + 1, ArrowUp: at - row, ArrowDown: at + row, Home: 0,
    End: buttons.length - 1 }[event.key];
  if (to === undefined) return;
  event.preventDefault();
  focusInGrid(buttons[Math.max(0, Math.min(buttons.length - 1, to))]);
});

// --- odds -----------------------------------------------------------------------------

// The chart is laid out for the width it is given, a unit a CSS pixel, so that its
// labels keep the page's small text size however narrow the window; where the
// numbers' labels would touch, only 1 and every fifth are labelled. It is drawn again
// when its width changes. It is one control, as a slider: a tap on a bar, or the arrow
// keys, choose a number, whose figure is shown beneath it until another is chosen.
let chartExcesses = null;
let chartChosen = 1;

function drawChart(excesses) {
  chartExcesses = excesses;
  const numbers = excesses.map(Number);
  const svg = $("odds-chart");
  const ns = "http://www.w3.org/2000/svg";
  const make = (name, attributes, text) => {
    const made = document.createElementNS(ns, name);
    for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, value);
    if (text !== undefined) made.textContent = text;
    svg.append(made);
    return made;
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
    if (everyNumber || index === 0 || (index + 1) % 5 === 0)
      make("text", { x: x + step * 3 / 8, y: height - em / 2, "text-anchor": "middle" }, String(index + 1));
  });
  chooseBar(chartChosen);
}
new ResizeObserver(() => {
  if (chartExcesses) drawChart(chartExcesses);
}).observe($("odds-chart"));

// Shows the chosen number's figure, beneath the chart and as the slider's value.
function chooseBar(number) {
  if (!chartExcesses) return;
  chartChosen = Math.max(1, Math.min(31, number));
  const svg = $("odds-chart");
  for (const bar of svg.querySelectorAll("rect")) bar.classList.toggle("chosen", Number(bar.dataset.number) === chartChosen);
  const words = t("barValue")(chartChosen, chartExcesses[chartChosen - 1]);
  svg.setAttribute("aria-valuenow", chartChosen);
  svg.setAttribute("aria-valuetext", words);
  $("odds-bar").textContent = words;
}

$("odds-chart").addEventListener("keydown", (event) => {
  const to = { ArrowLeft: -1, ArrowDown: -1, ArrowRight: 1, ArrowUp: 1, PageDown: -5, PageUp: 5 }[event.key];
  const end = { Home: 1, End: 31 }[event.key];
  if (to === undefined && end === undefined) return;
  event.preventDefault();
  chooseBar(end || chartChosen + to);
});
// The bar under a tap or a pointer held down on the chart, or the nearest to it.
function barAt(event) {
  let nearest = null;
  for (const bar of $("odds-chart").querySelectorAll("rect[data-number]")) {
    const box = bar.getBoundingClientRect();
    const distance = Math.abs(event.clientX - (box.left + box.right) / 2);
    if (!nearest || distance < nearest.distance) nearest = { number: Number(bar.dataset.number), distance };
  }
  if (nearest) chooseBar(nearest.number);
}
$("odds-chart").addEventListener("pointerdown", barAt);
$("odds-chart").addEventListener("pointermove", (event) => {
  if (event.buttons) barAt(event);
});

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
  if (search && !oddsDue) {
    oddsDue = setTimeout(workOutOdds, 1000);
    return;
  }
  clearTimeout(oddsDue);
  odds.independent = wasm.odds("independent");
  // WebKit's WebAssembly (2.50, on a busy machine) now and then traps in this first
  // run, out of bounds, where the same code run natively is sound; run again, it has
  // answered. A second trap is worded in the report.
  if (odds.independent.error) odds.independent = wasm.odds("independent");
  showOdds();
}

// Words the reports and, for the model chosen, the chart and the extremes.
function showOdds() {
  for (const model of ["independent", "generator"]) {
    const figures = odds[model];
    if (figures) {
      $(`odds-${model}-report`).replaceChildren(
        ...(figures.error ? inLanguages(t("refusals").failed(figures)) : [t("report")(figures)]));
    }
  }
  const shown = odds[$("odds-model").value];
  if (shown && !shown.error) {
    drawChart(shown.numbers);
    $("odds-extremes").replaceChildren(...inLanguages(t("extremes")(shown.most, shown.least)));
  }
  if (pickChance) showPickChance();
}

let pickChance = null; // the last pick weighed: {independent, generator}
function showPickChance() {
  const { independent, generator } = pickChance;
  const result = $("odds-pick-result");
  result.dataset.independentRatio = independent.ratio;
  if (generator) result.dataset.generatorRatio = generator.ratio;
  result.replaceChildren(...inLanguages(t("pickChance")(independent.pick, independent.ratio, generator && generator.ratio)));
}

function pickOdds() {
  if (!wasm) return;
  const { values, refusal } = readForm("odds", ["pick"]);
  const independent = refusal || wasm.pickOdds("independent", values.pick);
  if (answered("odds", independent)) {
    pickChance = null;
    const result = $("odds-pick-result");
    result.replaceChildren();
    delete result.dataset.independentRatio;
    delete result.dataset.generatorRatio;
    return;
  }
  pickChance = { independent, generator: odds.generator ? wasm.pickOdds("generator", values.pick) : null };
  showPickChance();
}

$("odds-pick-form").addEventListener("submit", (event) => {
  event.preventDefault();
  pickOdds();
});
$("odds-model").addEventListener("change", showOdds);

// The count over all 2^32 states, in parts shared out over as many workers as run side
// by side.
$("odds-count").addEventListener("click", async () => {
  if (!wasm) return;
  const button = $("odds-count");
  button.disabled = true;
  button.textContent = t("counting");
  const parts = wasm.generatorParts();
  const progress = $("odds-progress");
  progress.max = parts;
  progress.value = 0;
  let next = 0;
  const working = new Set();
  const give = (worker) => {
    if (next < parts) {
      worker.postMessage({ type: "part", part: next++ });
      return;
    }
    working.delete(worker);
    release(worker);
  };
  const counted = (worker, data) => {
    if (data.type === "failed") {
      working.forEach((other) => other.terminate());
      working.clear();
      keepSpare();
      button.textContent = t("count");
      button.disabled = false;
      answered("odds", { error: data.message });
      return;
    }
    if (data.type !== "part") return;
    const added = wasm.addPart(data.counts);
    progress.value = added;
    give(worker);
    if (added === parts) {
      button.textContent = t("count");
      odds.generator = wasm.odds("generator");
      $("odds-model").querySelector("[value=generator]").disabled = false;
      showOdds();
      if ($("odds-pick").value.trim()) pickOdds();
    }
  };
  progress.dataset.workers = await calibrate(true);
  for (let i = 0; i < cores; i++) {
    const worker = startWorker(counted);
    working.add(worker);
    give(worker);
  }
});

// --- start ----------------------------------------------------------------------------

// Runs fn once the next frame has been drawn; at once where no frame is drawn (a page
// hidden), which would otherwise wait until it is shown.
function afterFrame(fn) {
  if (document.hidden) setTimeout(fn);
  else requestAnimationFrame(() => setTimeout(fn));
}

// The bytes of a module the page carries in base64.
function moduleBytes(id) {
  const text = $(id).textContent.trim();
  return Uint8Array.fromBase64 ? Uint8Array.fromBase64(text) : Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}

// The first pick, from the picker's own small module, compiled at once: the first frame
// shows it while the whole module is still being inflated and compiled, which then
// shows the same pick with its start and seed. Where the small one fails, the whole
// one shows it all the same.
function showFirstPick(second) {
  try {
    const { exports } = new WebAssembly.Instance(new WebAssembly.Module(moduleBytes("wasm-first-pick")));
    exports._initialize();
    const pick = new Int32Array(exports.memory.buffer, exports.tv_first_pick(second), 5);
    pickerBoxes().forEach((box, k) => { box.textContent = String(pick[k]); });
    markPainted();
  } catch {
    // The whole module shows it.
  }
}

// For the benchmarks: the first frame drawn with a pick in it.
let painting = false;
function markPainted() {
  if (!painting) afterFrame(() => performance.mark("painted"));
  painting = true;
}

async function start(second) {
  const packed = moduleBytes("wasm-module");
  const bytes = await new Response(new Blob([packed]).stream().pipeThrough(new DecompressionStream("gzip"))).arrayBuffer();
  compiledWasm = await WebAssembly.compile(bytes);
  wasm = await loadWasm(compiledWasm);
  startPicker(second);
  markPainted();
  $("loading").hidden = true;
  performance.mark("ready"); // for the benchmarks, as are the marks of a search
  // Only the pick comes before the first frame; the rest of the page after it. A search
  // the address asks for starts at once, though, before anything else.
  const rest = () => {
    if (document.body.dataset.ready) return;
    fillForms(second);
    document.body.dataset.ready = "true";
    setTimeout(addChoosers);
    setTimeout(workOutOdds);
    setTimeout(calibrate);
  };
  if (location.hash.includes("=")) rest();
  showAddress();
  afterFrame(rest);
}

// The zone, the forms' times (the day the page opened), and the workers waiting.
function fillForms(second) {
  $("zone").textContent = wasm.zone;
  const now = wasm.time(second);
  $("replay-start").value = now.local.slice(0, 19);
  $("find-from").value = now.local.slice(0, 10) + "T00:00:00";
  $("find-to").value = now.local.slice(0, 10) + "T23:59:59";
  keepSpare();
}

$("lang").addEventListener("click", () => {
  lang = lang === "ja" ? "en" : "ja";
  applyLanguage();
});
window.addEventListener("hashchange", showAddress);
applyLanguage();
// The clock, read once: the picker's start, and the day the forms begin at.
const openedAt = Math.floor(Date.now() / 1000);
showFirstPick(openedAt);
start(openedAt).catch((error) => {
  $("loading").replaceChildren(t("cannotRun"), ...inLanguages({ lang: "en", text: error.message }));
});
