// The page's interface: forms, results, progress, the chart and the address. Every
// pick, search, time and odds figure comes from the module (module.js).
"use strict";

const kShown = 1000; // rows added to a list at a time
const $ = (id) => document.getElementById(id);

const texts = {
  ja: {
    title: "Tessavro 数字の記録", loading: "読み込み中…", switchTo: "English",
    intro: "Tessavro が起動した秒から、表示した数字を再現し、ある数字が出る起動時刻を探し、各数字の出やすさを示します。ネットワークには一切接続しません。",
    zoneIs: "このブラウザーのタイムゾーン:", navReplay: "再現", navFind: "検索", navOdds: "確率",
    replayTitle: "起動した時刻の数字", replayBy: "起動の指定", byTime: "時刻", bySeed: "シード",
    startLabel: "起動した時刻、またはシード",
    timeHelp: "例: 2001-09-09T10:46:40（このタイムゾーンの時刻）、2001-09-09T01:46:40Z（UTC）、2001-09-09T10:46:40+09:00、1000000000（1970年からの秒）。シードは 0〜4294967295 または 0x 付きの16進数。",
    drawsLabel: "表示する組の数（起動時 + ボタンを押した回数）", show: "表示", seed: "シード", utc: "UTC",
    local: "ローカル時刻", press: "押した回数", numbers: "数字", more: "さらに表示",
    findTitle: "数字が出る起動時刻を探す", pickLabel: "5 つの数字（1〜31、順不同）", fromLabel: "この時刻から",
    toLabel: "この時刻まで", findDrawsLabel: "各起動で調べる組の数", search: "検索", cancel: "中止",
    progress: "進み具合", foundCount: "見つかった起動:", csv: "CSV で保存",
    running: "検索中…", done: "検索が終わりました", cancelled: "中止しました",
    oddsTitle: "数字の出やすさ",
    oddsNote: "この数字の出やすさは表示される数字についてであり、当せん確率は変わりません。公正な抽せんでは、どの組も 169,911 分の 1 で当たります。",
    modelLabel: "モデル", modelIndependent: "5 つの値が独立で一様な場合", modelGenerator: "生成器の 2^32 の状態すべて",
    chartCaption: "各数字が組に入る確率の 5/31 との差（%）", oddsPickLabel: "この組の確率",
    count: "生成器の全状態を数える（数十秒）", counting: "数えています…",
    reportIndependent: "tessavro-picks --odds の出力（英語、独立で一様な場合）",
    reportGenerator: "tessavro-picks --odds --generator の出力（英語、生成器の全状態）",
    refused: "受け付けられません: ", most: "最も出やすい組", least: "最も出にくい組", ratio: "一様な場合との比",
    pickChance: (pick, a, b) => `${pick}: 一様な場合との比 ${a}（独立で一様）` + (b ? `、${b}（生成器）` : ""),
    number: "数字", excess: "5/31 との差",
    failed: "このブラウザーではページを動かせません: ",
    refusals: {
      "not-a-seed": () => "シードではありません。0〜4294967295 の数、または 0x0〜0xFFFFFFFF で指定してください",
      "not-a-count": (r) => `${r.low}〜${r.high} の数で指定してください`,
      "not-a-time": () => "時刻ではありません。1970年からの秒数、または 2001-09-09T10:46:40+09:00 のような日付と時刻で指定してください",
      "seconds-after-last": () => "9999-12-31T23:59:59Z（253402300799）より後です。受け付けるのはこの時刻までです",
      "no-such-month": (r) => `その日付はありません。${r.month} 月はありません`,
      "no-such-day": (r) => `その日付はありません。${r.year} 年 ${r.month} 月は ${r.days} 日までです`,
      "leap-second": () => "うるう秒（:60）です。プログラムが読む時計はうるう秒を数えないので、この秒に起動することはありません",
      "no-such-time-of-day": () => "その時刻はありません。時は 00〜23、分と秒は 00〜59 です",
      "not-an-offset": (r) => `${r.text} は UTC からの時差になりません。時は 00〜23、分は 00〜59 です`,
      "skipped-local-time": (r) => `${r.zone} にこの時刻はありません。時計の切り替えで飛ばされる時刻です`,
      "repeated-local-time": (r) => `${r.zone} ではこの時刻が 2 回あります（時計が戻るため）。時差 ${r.first} か ${r.second} を付けてください`,
      "before-first": () => "1970-01-01T00:00:00Z より前です。プログラムの時計はここから始まります",
      "after-last": () => "9999-12-31T23:59:59Z より後です。受け付けるのはこの時刻までです",
      "not-a-number": (r) => `「${r.text}」は 1〜31 の数ではありません`,
      "number-twice": (r) => `${r.number} が 2 回あります。組は異なる 5 つの数字です`,
      "not-five-numbers": (r) => `組は 1〜31 の異なる 5 つの数字です（指定されたのは ${r.number} 個）`,
      "from-after-to": (r) => `「この時刻から」の ${r.first} が「この時刻まで」の ${r.second} より後です`,
    },
  },
  en: {
    title: "Tessavro picks", loading: "Loading…", switchTo: "日本語",
    intro: "From the second Tessavro started, this page replays the numbers it showed, finds the start times that show a pick, and shows how likely each pick is. It never connects to the network.",
    zoneIs: "This browser's time zone:", navReplay: "Replay", navFind: "Find", navOdds: "Odds",
    replayTitle: "The picks of a start", replayBy: "Start given by", byTime: "time", bySeed: "seed",
    startLabel: "Start time, or seed",
    timeHelp: "For example 2001-09-09T10:46:40 (in this time zone), 2001-09-09T01:46:40Z (UTC), 2001-09-09T10:46:40+09:00, 1000000000 (seconds since 1970). A seed is 0 to 4294967295, or hex with 0x.",
    drawsLabel: "How many picks (on opening, then one per press)", show: "Show", seed: "Seed", utc: "UTC",
    local: "Local time", press: "Press", numbers: "Numbers", more: "Show more",
    findTitle: "Find the starts that show a pick", pickLabel: "Five numbers (1 to 31, any order)",
    fromLabel: "From", toLabel: "To", findDrawsLabel: "Picks to look at per start", search: "Find", cancel: "Cancel",
    progress: "Progress", foundCount: "Starts found:", csv: "Save as CSV",
    running: "Searching…", done: "Search finished", cancelled: "Cancelled",
    oddsTitle: "How likely each pick is",
    oddsNote: "This is about which numbers the program shows, not your chance of winning: in a fair draw every pick wins with the same chance, 1 in 169,911.",
    modelLabel: "Model", modelIndependent: "the five values independent and uniform",
    modelGenerator: "all 2^32 generator states", chartCaption: "Each number's chance of being in the pick, against 5/31 (%)",
    oddsPickLabel: "Chance of this pick", count: "Count all generator states (tens of seconds)",
    counting: "Counting…", reportIndependent: "What tessavro-picks --odds prints (independent and uniform)",
    reportGenerator: "What tessavro-picks --odds --generator prints (all generator states)",
    refused: "Refused: ", most: "Most likely", least: "Least likely", ratio: "ratio to uniform",
    pickChance: (pick, a, b) => `${pick}: ratio to uniform ${a} (independent)` + (b ? `, ${b} (generator)` : ""),
    number: "number", excess: "against 5/31",
    failed: "This browser cannot run the page: ",
    refusals: {
      "not-a-seed": () => "not a seed: give a number from 0 to 4294967295, or 0x0 to 0xFFFFFFFF",
      "not-a-count": (r) => `not a count from ${r.low} to ${r.high}`,
      "not-a-time": () => "not a time: give seconds since 1970, or a date and time such as 2001-09-09T10:46:40+09:00",
      "seconds-after-last": () => "after 9999-12-31T23:59:59Z (253402300799), the last time this tool takes",
      "no-such-month": (r) => `no such date: there is no month ${r.month}`,
      "no-such-day": (r) => `no such date: ${monthNames[r.month - 1]} ${r.year} has ${r.days} days`,
      "leap-second": () => "a leap second (:60): the clock the program reads counts none, so no start falls on one",
      "no-such-time-of-day": () => "no such time of day: hours 00 to 23, minutes and seconds 00 to 59",
      "not-an-offset": (r) => `${r.text} is no offset from UTC: hours 00 to 23, minutes 00 to 59`,
      "skipped-local-time": (r) => `no such local time in ${r.zone}: the clocks skip it when they change`,
      "repeated-local-time": (r) => `this local time comes twice in ${r.zone}, as the clocks go back: add its offset, ${r.first} or ${r.second}`,
      "before-first": () => "before 1970-01-01T00:00:00Z, where the program's clock starts",
      "after-last": () => "after 9999-12-31T23:59:59Z, the last time this tool takes",
      "not-a-number": (r) => `'${r.text}' is not a number from 1 to 31`,
      "number-twice": (r) => `${r.number} comes twice: a pick is five different numbers`,
      "not-five-numbers": (r) => `a pick is five different numbers from 1 to 31, not ${r.number}`,
      "from-after-to": (r) => `From ${r.first} is after To ${r.second}`,
    },
  },
};
let lang = (navigator.languages && navigator.languages[0]) || navigator.language || "ja";
lang = lang.toLowerCase().startsWith("ja") ? "ja" : "en";
const t = (key) => texts[lang][key];
const monthNames = ["January", "February", "March", "April", "May", "June", "July", "August", "September",
  "October", "November", "December"];

let picks = null;       // the module on the page's thread
let picksModule = null; // compiled, for the workers
let workerUrl = null;

function applyLanguage() {
  document.documentElement.lang = lang;
  for (const element of document.querySelectorAll("[data-t]")) element.textContent = t(element.dataset.t);
  $("lang").textContent = t("switchTo");
  $("lang").setAttribute("aria-label", t("switchTo"));
  $("lang").lang = lang === "ja" ? "en" : "ja";
  const status = $("find-status");
  if (status.dataset.state !== "idle") status.textContent = t(status.dataset.state);
  for (const element of document.querySelectorAll(".error[data-refused]")) refuse(element, element.answer);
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

// --- shared pieces -----------------------------------------------------------------

// Shows why an input was refused, in the page's language, or clears the last reason.
// The answer is kept so that the reason is worded again when the language changes.
function refuse(element, answer) {
  const refused = answer.refused || (answer.error ? "failed" : "");
  element.dataset.refused = refused;
  element.answer = answer;
  element.textContent = refused ? t("refused") + refusalWords(answer) : "";
  return Boolean(refused);
}

function refusalWords(answer) {
  const words = texts[lang].refusals[answer.refused];
  return words ? words(answer) : t("failed") + (answer.error || answer.refused);
}

function cell(row, text) {
  const td = document.createElement("td");
  td.textContent = text;
  row.append(td);
}

// Shows rows kShown at a time, with a button for the next ones, so that a long list
// never stalls the page.
function pagedList(body, button, makeRow) {
  let rows = [];
  let shown = 0;
  const more = () => {
    const end = Math.min(rows.length, shown + kShown);
    const fragment = document.createDocumentFragment();
    for (; shown < end; shown++) fragment.append(makeRow(rows[shown], shown));
    body.append(fragment);
    button.hidden = shown >= rows.length;
  };
  button.addEventListener("click", more);
  return {
    reset(next = []) {
      rows = next;
      shown = 0;
      body.replaceChildren();
      more();
    },
    add(next) {
      rows.push(...next);
      if (shown < kShown) more();
      else button.hidden = false;
    },
    rows: () => rows,
  };
}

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
  if (!picks) return;
  const bySeed = $("replay-by-seed").checked;
  const answer = picks.replay($("replay-start").value.trim(), $("replay-draws").value.trim(), bySeed);
  if (refuse($("replay-error"), answer)) return;
  $("replay-seed").textContent = String(answer.seed);
  $("replay-utc").textContent = answer.utc || "";
  $("replay-local").textContent = answer.local || "";
  replayList.reset(answer.picks);
  $("replay-result").hidden = false;
}

$("replay-form").addEventListener("submit", (event) => {
  event.preventDefault();
  const key = $("replay-by-seed").checked ? "seed" : "time";
  go({ [key]: $("replay-start").value.trim(), draws: $("replay-draws").value.trim() });
});

// --- find -----------------------------------------------------------------------------

const findList = pagedList($("find-results"), $("find-more"), ([second, press, line]) => {
  const row = document.createElement("tr");
  row.dataset.second = second;
  row.dataset.press = press;
  row.dataset.line = line;
  const [utc, local] = line.split(" ");
  cell(row, utc);
  cell(row, local);
  cell(row, String(press));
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
}

// A worker with the module handed over; one is kept waiting, so that a search
// starts at once.
let spareWorker = null;
function newWorker() {
  const worker = new Worker(workerUrl);
  worker.postMessage({ type: "init", module: picksModule });
  return worker;
}
function startWorker(onMessage) {
  const worker = spareWorker || newWorker();
  spareWorker = newWorker();
  worker.onmessage = ({ data }) => onMessage(worker, data);
  return worker;
}

function findForm() {
  return {
    pick: $("find-pick").value.trim(), from: $("find-from").value.trim(),
    to: $("find-to").value.trim(), draws: $("find-draws").value.trim() || "1",
  };
}

function find() {
  if (!picks) return;
  const input = findForm();
  // Refusals come from the same parsers on the page's thread, before a worker starts,
  // so that a bad input leaves the last results in place.
  const check = picks.find(input.pick, input.from, input.to, input.draws, true);
  if (refuse($("find-error"), check)) return;
  stopSearch();
  $("find-csv").hidden = true;
  findList.reset();
  setCount(0);
  $("find-progress").value = 0;
  setState("running");
  performance.mark("find-start");
  searcher = startWorker((worker, data) => {
    if (worker !== searcher) return;
    if (data.type === "found") {
      findList.add(data.rows);
      setCount(findList.rows().length);
    } else if (data.type === "progress") {
      $("find-progress").max = data.total;
      $("find-progress").value = data.done;
    } else if (data.type === "done") {
      performance.mark("find-done");
      stopSearch();
      refuse($("find-error"), data.answer);
      setState("done");
      offerCsv(findList.rows());
    }
  });
  searcher.postMessage({ type: "find", ...input });
}

function offerCsv(rows) {
  const lines = ["second,utc,local,press"];
  for (const [second, press, line] of rows) lines.push(`${second},${line.replace(" ", ",")},${press}`);
  const link = $("find-csv");
  if (link.href.startsWith("blob:")) URL.revokeObjectURL(link.href);
  link.href = URL.createObjectURL(new Blob([lines.join("\r\n") + "\r\n"], { type: "text/csv" }));
  link.hidden = false;
}

$("find-form").addEventListener("submit", (event) => {
  event.preventDefault();
  const { pick, ...rest } = findForm();
  go({ find: pick, ...rest });
});
$("find-cancel").addEventListener("click", () => {
  stopSearch();
  setState("cancelled");
});

// The grid mirrors the numbers typed; a click adds or takes away one.
function typedNumbers() {
  return $("find-pick").value.split(/[\s,]+/).filter(Boolean);
}
function syncGrid() {
  const typed = new Set(typedNumbers().map((word) => String(Number(word))));
  for (const button of $("find-grid").children) button.setAttribute("aria-pressed", typed.has(button.dataset.number));
}
for (let number = 1; number <= 31; number++) {
  const button = document.createElement("button");
  button.type = "button";
  button.dataset.number = number;
  button.textContent = number;
  button.setAttribute("aria-pressed", "false");
  button.addEventListener("click", () => {
    const words = typedNumbers();
    const kept = words.filter((word) => Number(word) !== number);
    if (kept.length === words.length) kept.push(String(number));
    kept.sort((a, b) => Number(a) - Number(b));
    $("find-pick").value = kept.join(" ");
    syncGrid();
  });
  $("find-grid").append(button);
}
$("find-pick").addEventListener("input", syncGrid);

// --- odds -----------------------------------------------------------------------------

let generatorReady = false;

function drawChart(excesses) {
  const numbers = excesses.map(Number);
  const svg = $("odds-chart");
  const ns = "http://www.w3.org/2000/svg";
  const width = 640, height = 240, left = 58, top = 12, bottom = 28;
  const largest = Math.max(0.01, ...numbers.map(Math.abs));
  const scale = (height - top - bottom) / 2 / largest;
  const zero = top + (height - top - bottom) / 2;
  const step = (width - left - 8) / 31;
  const make = (name, attributes, text) => {
    const element = document.createElementNS(ns, name);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
    if (text !== undefined) element.textContent = text;
    svg.append(element);
    return element;
  };
  svg.replaceChildren();
  make("line", { x1: left, x2: width - 4, y1: zero, y2: zero, class: "axis" });
  make("text", { x: left - 4, y: zero + 4, "text-anchor": "end" }, "5/31");
  for (const value of [largest, -largest]) {
    make("text", { x: left - 4, y: zero - value * scale + 4, "text-anchor": "end" },
      `${value > 0 ? "+" : ""}${value.toFixed(3)}%`);
  }
  numbers.forEach((excess, index) => {
    const x = left + index * step + 2;
    const y = excess >= 0 ? zero - excess * scale : zero;
    const bar = make("rect", {
      x: x.toFixed(2), y: y.toFixed(2), width: (step - 4).toFixed(2),
      height: Math.max(0.5, Math.abs(excess) * scale).toFixed(2), class: excess >= 0 ? "above" : "below",
    });
    bar.dataset.number = index + 1;
    bar.dataset.excess = excesses[index];
    const title = document.createElementNS(ns, "title");
    title.textContent = `${t("number")} ${index + 1}: ${excess >= 0 ? "+" : ""}${excesses[index]} % ${t("excess")}`;
    bar.append(title);
    make("text", { x: x + (step - 4) / 2, y: height - 10, "text-anchor": "middle" }, String(index + 1));
  });
}

let oddsReady = false; // worked out just after the page is ready to use
const summaries = {};  // by model: they never change once counted

function showOdds() {
  if (!oddsReady) return;
  const model = $("odds-model").value;
  const summary = summaries[model] || picks.summary(model);
  if (summary.refused || summary.error) return;
  summaries[model] = summary;
  drawChart(summary.numbers);
  const describe = (side) => `${side.picks.map((pick) => pick.join(" ")).join(", ")} (${t("ratio")} ${side.ratio})`;
  $("odds-extremes").textContent = `${t("most")}: ${describe(summary.most)} / ${t("least")}: ${describe(summary.least)}`;
}

function pickOdds() {
  const pick = $("odds-pick").value.trim();
  const independent = picks.pickOdds("independent", pick);
  if (refuse($("odds-error"), independent)) return;
  const generator = generatorReady ? picks.pickOdds("generator", pick) : null;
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
  const parts = picks.generatorParts();
  const progress = $("odds-progress");
  progress.max = parts;
  progress.value = 0;
  let next = 0;
  let added = 0;
  const workers = Math.max(1, Math.min(4, navigator.hardwareConcurrency || 2));
  const give = (worker) => {
    if (next < parts) worker.postMessage({ type: "part", part: next++ });
    else worker.terminate();
  };
  for (let i = 0; i < workers; i++) {
    give(startWorker((worker, data) => {
      if (data.type !== "part") return;
      added = picks.addPart(data.counts);
      progress.value = added;
      give(worker);
      if (added === parts) {
        generatorReady = true;
        $("odds-generator-report").textContent = picks.report("generator").text;
        $("odds-model").querySelector("[value=generator]").disabled = false;
        button.textContent = t("count");
        if ($("odds-pick").value.trim()) pickOdds();
      }
    }));
  }
});

// --- start ----------------------------------------------------------------------------

async function start() {
  const text = $("picks-module").textContent.trim();
  const packed = Uint8Array.fromBase64 ? Uint8Array.fromBase64(text) : Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  const bytes = await new Response(new Blob([packed]).stream().pipeThrough(new DecompressionStream("gzip"))).arrayBuffer();
  picksModule = await WebAssembly.compile(bytes);
  picks = await loadPicks(picksModule);
  workerUrl = URL.createObjectURL(new Blob([$("worker-source").textContent], { type: "text/javascript" }));
  spareWorker = newWorker();
  $("zone").textContent = picks.zone;
  const now = picks.time(Math.floor(Date.now() / 1000));
  $("replay-start").value = now.local.slice(0, 19);
  $("find-from").value = now.local.slice(0, 10) + "T00:00:00";
  $("find-to").value = now.local.slice(0, 10) + "T23:59:59";
  applyLanguage();
  $("loading").hidden = true;
  document.body.dataset.ready = "true";
  performance.mark("ready"); // for the benchmarks, as are the marks of a search
  showAddress();
  // The odds take a few hundred milliseconds: after the page is ready to use.
  setTimeout(() => {
    $("odds-independent-report").textContent = picks.report("independent").text;
    oddsReady = true;
    showOdds();
  });
}

$("lang").addEventListener("click", () => {
  lang = lang === "ja" ? "en" : "ja";
  applyLanguage();
});
window.addEventListener("hashchange", showAddress);
applyLanguage();
start().catch((error) => {
  $("loading").textContent = t("failed") + error.message;
});
