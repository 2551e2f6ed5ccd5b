// Every word the page shows, in Japanese and in English: the same keys in each.
// An element with data-t="key" shows texts[lang][key], one with data-t-label="key" has
// it as its label; a refusal of kind k is worded by texts[lang].refusals[k](its
// values), an odds report by texts[lang].report(the module's figures). Words in the
// other language are given as {lang, text}, so that they are marked.
"use strict";
/* exported texts */

const en = (text) => ({ lang: "en", text });

// What the reports show alike in both languages.
const joinPicks = (picks) => picks.map((pick) => pick.join(" ")).join(", ");
// The 31 numbers' excesses over 5/31, eight to a line, as the tool lays them out.
const numberRows = (numbers) => Array.from({ length: Math.ceil(numbers.length / 8) }, (_, row) =>
  "  " + numbers.slice(8 * row, 8 * row + 8).map((excess, i) => `${String(8 * row + i + 1).padStart(2)} ${excess} %`)
    .join("   "));
const excessOf = (odds, number) => `${odds.numbers[number - 1]} %`;
// A date and a time of day, or any text of figures, each piece kept on one line.
const whole = (text) => text.split(" ").flatMap((piece, k) => [...(k ? [" "] : []), { figure: piece }]);
// Picks as words that keep each pick on one line.
const figures = (picks) => picks.flatMap((pick, k) => [...(k ? [", "] : []), { figure: pick.join(" ") }]);

const texts = {
  ja: {
    title: "Tessavro 数字の記録", loading: "読み込み中…", switchTo: "English", sections: "このページの内容",
    intro: "Tessavro と同じ計算で数字を選び、Tessavro が起動した秒から表示した数字を再現し、ある数字が出る起動時刻を探し、各数字の出やすさを示します。計算はすべてこのページの中で行い、ほかのサイトには一切接続しません。",
    zoneIs: "このブラウザーのタイムゾーン:", navPicker: "数字選び", navReplay: "再現", navFind: "検索", navOdds: "確率",
    pickerTitle: "数字選び", change: "数字を変える",
    said: (pick) => `数字は ${pick.join("、")}`, pickerStart: "開いた時刻", replayLinkLabel: "再現のリンク",
    pickerLink: "これまでの数字を再現するリンク", copy: "コピー", share: "共有", copyText: "コピーする文字",
    copied: "コピーしました", shared: "共有しました",
    selectToCopy: "コピーできませんでした。選択してある文字をコピーしてください",
    history: "これまでの数字（新しい順）",
    pressName: (press) => (press === 0 ? "開いたとき" : `${press} 回目`),
    kept: ({ reading, seed, picks, link }) => [
      "Tessavro の数字", `開いた時刻: ${reading}`, `シード: ${seed}`,
      ...picks.map(({ name, pick }) => `${name}: ${pick.join(" ")}`),
      `再現: ${link}`].join("\n") + "\n",
    utcOpen: "（UTC ", utcClose: "）",
    replayTitle: "起動した時刻の数字", replayBy: "起動の指定", byTime: "時刻", bySeed: "シード",
    startLabel: "起動した時刻、またはシード", chooseTime: "カレンダーで日付と時刻を選ぶ",
    timeHelp: ["例: ", ...whole("2001/9/9 10:46:40"), "、", ...whole("2001年9月9日 10時46分40秒"), "（このタイムゾーンの時刻）、",
      ...whole("2001-09-09 01:46:40Z"), "（UTC）、", ...whole("2001-09-09 10:46:40+09:00"), "、", ...whole("1000000000"),
      "（1970年からの秒）。シードは ", ...whole("0〜4294967295"), " または 0x 付きの16進数。"],
    timeHelpShort: ["例: ", ...whole("2001/9/9 10:46"), "、", ...whole("2001年9月9日 10時"), "（このタイムゾーンの時刻）、",
      ...whole("2001-09-09 01:46:40Z"), "（UTC）"],
    drawsLabel: "表示する組の数（起動時 + ボタンを押した回数）", show: "表示", seed: "シード",
    press: "押した回数", numbers: "数字", more: "さらに表示", replayResult: "再現した数字", startedAt: "起動した時刻",
    findTitle: "数字が出る起動時刻を探す", pickLabel: "5 つの数字（1〜31、順不同）", fromLabel: "この時刻から",
    toLabel: "この時刻まで", findDrawsLabel: "各起動で調べる組の数", search: "検索", cancel: "中止",
    progress: "進み具合", foundCount: "見つかった起動:", csv: "CSV で保存", findResult: "検索結果",
    grid: "1〜31 の数字", replayThis: "この起動を再現",
    running: "検索中…", done: "検索が終わりました", failed: "検索できませんでした",
    cancelledAt: (share) => `中止しました。検索の ${share} % まで調べて見つかった起動を下に示します`,
    oddsTitle: "数字の出やすさ",
    oddsPlain: "どの組も、当せんする確率は同じ 169,911 分の 1 です。Tessavro が選んだ組でも、自分で選んだ組でも変わりません。",
    oddsNote: "ここから下は、Tessavro がどの組をどれだけ多く表示するかについての数字です。",
    modelLabel: "モデル", modelIndependent: "5 つの値が独立で一様な場合", modelGenerator: "生成器の 2^32 の状態すべて",
    chartCaption: "各数字が組に入る確率の 5/31 との差（%）", oddsPickLabel: "この組の確率",
    chartHelp: "棒をタップするか、グラフを選んで矢印キーを押すと、その数字の値を示します。",
    barValue: (number, excess) => `数字 ${number}: 5/31 との差 ${excess}\u00a0%`,
    count: "生成器の全状態を数える（2 コアで 5 秒ほど）", counting: "数えています…",
    reportIndependent: "詳しい数字（5 つの値が独立で一様な場合）",
    reportGenerator: "詳しい数字（生成器の全状態）",
    refused: "受け付けられません: ",
    extremes: (most, least) => [
      "最も出やすい組: ", ...figures(most.picks), "（一様な場合との比 ", { figure: most.ratio }, "）／",
      "最も出にくい組: ", ...figures(least.picks), "（一様な場合との比 ", { figure: least.ratio }, "）"],
    pickChance: (pick, a, b) => [{ figure: pick.join(" ") }, ": 一様な場合との比 ", { figure: a }, "（独立で一様）",
      ...(b ? ["、", { figure: b }, "（生成器）"] : [])],
    cannotRun: "このブラウザーではページを動かせません: ",
    report(odds) {
      const independent = odds.model === "independent";
      const figure = independent ? "重み" : "状態数";
      // The first of a side's picks, and how many more there are.
      const named = ({ picks }) => picks[0].join(" ") + (picks.length > 1 ? `（ほか ${picks.length - 1} 組）` : " ");
      return [
        `要するに: ${independent ? "抽せんに使う 5 つの値が独立で一様なら" : "生成器がとりうるすべての状態では"}、` +
          `最も出やすい組は ${named(odds.most)}で、公正な選び方より ${odds.moreOften} % 多く出ます。` +
          `最も出にくい組は ${named(odds.least)}で、${odds.lessOften} % 少なく出ます。変わるのは表示される数字だけで、当せん確率は変わりません。` +
          "公正な抽せんでは、どの組も 169,911 分の 1 で当たります。",
        ...(independent
          ? ["各組の確率（抽せんに使う 5 つの値が独立で一様な場合）:", "正確には 重み / 32768^5。一様なら各組 1/169911"]
          : ["各組の確率（抽せんの始めに生成器がとりうる 2^32 の状態すべてについて）:",
            `正確には 状態数 / 2^32。一様なら各組 2^32/169911 = ${odds.uniform} 状態`]),
        `最も出にくい組: ${figure} ${odds.least.figure}、一様との比 ${odds.least.ratio}: ${joinPicks(odds.least.picks)}`,
        `最も出やすい組: ${figure} ${odds.most.figure}、一様との比 ${odds.most.ratio}: ${joinPicks(odds.most.picks)}`,
        independent
          ? `全確率の和: ${odds.total} / 32768^5${odds.addsUp ? " = ちょうど 1" : "（1 になりません）"}`
          : `状態の総数: ${odds.total}${odds.addsUp ? " = 2^32" : "（2^32 になりません）"}`,
        "各数字が組に入る確率の 5/31 との差:",
        `  最も多いのは ${odds.mostNumber}（${excessOf(odds, odds.mostNumber)}）、` +
          `最も少ないのは ${odds.leastNumber}（${excessOf(odds, odds.leastNumber)}）`,
        ...numberRows(odds.numbers),
        ...(independent
          ? ["32768 通りの出力 r のうち、⌊r × n / 32768⌋ が各 k になる数:",
            ...odds.buckets.map((b) => `  n=${b.n}: k = ${b.ks.join(" ")} は ${b.size} 通り、` +
              `ほかの ${b.others} 個の k は ${b.otherSize} 通り`)]
          : [`一様分布に対するカイ二乗値: ${odds.chiSquare}（自由度 ${odds.freedom}）`,
            `  （状態 s と s+2^31 は常に同じ組になるので、この値は 2 倍になります。異なる 2^31 個の状態では ` +
              `${odds.distinct} で、独立で一様な抽せんなら ${odds.freedom} ± ${odds.spread} になるところです）`]),
      ].join("\n") + "\n";
    },
    refusals: {
      "not-a-seed": () => "シードではありません。0〜4294967295 の数、または 0x0〜0xFFFFFFFF で指定してください",
      "not-a-count": (r) => `${r.low}〜${r.high} の数で指定してください`,
      "not-a-time": () => ["時刻ではありません。1970年からの秒数、または ", ...whole("2001/9/9 10:46:40"), " や ",
        ...whole("2001-09-09 10:46:40+09:00"), " のような日付と時刻で指定してください"],
      "seconds-after-last": () => [{ time: "9999-12-31T23:59:59Z" }, "（UTC、", { figure: "253402300799" },
        "）より後です。受け付けるのはこの時刻までです"],
      "no-such-month": (r) => `その日付はありません。${r.month} 月はありません`,
      "no-such-day": (r) => `その日付はありません。${r.year} 年 ${r.month} 月は ${r.days} 日までです`,
      "wrong-weekday": (r) => ["曜日が違います。", { figure: `${r.year}年${r.month}月${r.day}日` },
        `は${"日月火水木金土"[r.weekday]}曜日です`],
      "leap-second": () => "うるう秒（:60）です。プログラムが読む時計はうるう秒を数えないので、この秒に起動することはありません",
      "no-such-time-of-day": () => "その時刻はありません。時は 00〜23、分と秒は 00〜59 です",
      "not-an-offset": (r) => `${r.text} は UTC からの時差になりません。時は 00〜23、分は 00〜59 です`,
      "skipped-local-time": (r) => [en(r.zone), " にこの時刻はありません。時計の切り替えで飛ばされる時刻です"],
      "repeated-local-time": (r) => [en(r.zone), ` ではこの時刻が 2 回あります（時計が戻るため）。時差 ${r.first} か ${r.second} を付けてください`],
      "before-first": () => [{ time: "1970-01-01T00:00:00Z" }, "（UTC）より前です。プログラムの時計はここから始まります"],
      "after-last": () => [{ time: "9999-12-31T23:59:59Z" }, "（UTC）より後です。受け付けるのはこの時刻までです"],
      "not-a-number": (r) => `「${r.text}」は 1〜31 の数ではありません`,
      "number-twice": (r) => `${r.number} が 2 回あります。組は異なる 5 つの数字です`,
      "not-five-numbers": (r) => `組は 1〜31 の異なる 5 つの数字です（指定されたのは ${r.number} 個）`,
      "from-after-to": (r) => ["「この時刻から」の ", { time: r.first }, "（UTC）が「この時刻まで」の ", { time: r.second },
        "（UTC）より後です"],
      "too-long": (r) => `長すぎます。${r.longest} 文字までで指定してください`,
      failed: (r) => ["計算できませんでした（", en(r.error), "）"],
    },
  },
  en: {
    title: "Tessavro picks", loading: "Loading…", switchTo: "日本語", sections: "sections",
    intro: "This page picks numbers as Tessavro does, replays the numbers Tessavro showed from the second it started, finds the start times that show a pick, and shows how likely each pick is. It works everything out in the page itself and connects to no other site.",
    zoneIs: "This browser's time zone:", navPicker: "Pick", navReplay: "Replay", navFind: "Find", navOdds: "Odds",
    pickerTitle: "Pick numbers", change: "New numbers",
    said: (pick) => `Numbers: ${pick.join(", ")}`, pickerStart: "Opened at", replayLinkLabel: "Replay link",
    pickerLink: "Link that replays these picks", copy: "Copy", share: "Share", copyText: "Text to copy",
    copied: "Copied", shared: "Shared", selectToCopy: "Could not copy: the text is selected, copy it from there",
    history: "Picks so far (newest first)",
    pressName: (press) => (press === 0 ? "On opening" : `Press ${press}`),
    kept: ({ reading, seed, picks, link }) => [
      "Tessavro picks", `Opened at: ${reading}`, `Seed: ${seed}`,
      ...picks.map(({ name, pick }) => `${name}: ${pick.join(" ")}`),
      `Replay: ${link}`].join("\n") + "\n",
    utcOpen: " (UTC ", utcClose: ")",
    replayTitle: "The picks of a start", replayBy: "Start given by", byTime: "time", bySeed: "seed",
    startLabel: "Start time, or seed", chooseTime: "Choose the date and time on a calendar",
    timeHelp: ["For example ", ...whole("2001-09-09 10:46:40"), " or ", ...whole("2001/9/9 10:46"), " (in this time zone), ",
      ...whole("2001-09-09 01:46:40Z"), " (UTC), ", ...whole("2001-09-09 10:46:40+09:00"), ", ", ...whole("1000000000"),
      " (seconds since 1970). A seed is 0 to 4294967295, or hex with 0x."],
    timeHelpShort: ["For example ", ...whole("2001-09-09 10:46"), " (in this time zone), ", ...whole("2001-09-09 01:46:40Z"),
      " (UTC)"],
    drawsLabel: "How many picks (on opening, then one per press)", show: "Show", seed: "Seed",
    press: "Press", numbers: "Numbers", more: "Show more", replayResult: "The picks replayed", startedAt: "Started at",
    findTitle: "Find the starts that show a pick", pickLabel: "Five numbers (1 to 31, any order)",
    fromLabel: "From", toLabel: "To", findDrawsLabel: "Picks to look at per start", search: "Find", cancel: "Cancel",
    progress: "Progress", foundCount: "Starts found:", csv: "Save as CSV", findResult: "Starts found",
    grid: "Numbers 1 to 31", replayThis: "Replay this start",
    running: "Searching…", done: "Search finished", failed: "The search failed",
    cancelledAt: (share) => `Cancelled: the starts found in the first ${share} % of the search are below`,
    oddsTitle: "How likely each pick is",
    oddsPlain: "Every pick wins with the same chance, 1 in 169,911, whether Tessavro picked it or you did.",
    oddsNote: "What follows is about which picks Tessavro shows, and how often.",
    modelLabel: "Model", modelIndependent: "the five values independent and uniform",
    modelGenerator: "all 2^32 generator states", chartCaption: "Each number's chance of being in the pick, against 5/31 (%)",
    chartHelp: "Tap a bar, or choose the chart and press the arrow keys, to see that number's figure.",
    barValue: (number, excess) => `number ${number}: ${excess}\u00a0% against 5/31`,
    oddsPickLabel: "Chance of this pick", count: "Count all generator states (about 5 seconds on two cores)",
    counting: "Counting…",
    reportIndependent: "The exact figures, as tessavro-picks --odds prints them (independent and uniform)",
    reportGenerator: "The exact figures, as tessavro-picks --odds --generator prints them (all generator states)",
    refused: "Refused: ",
    extremes: (most, least) => [
      "Most likely: ", ...figures(most.picks), " (ratio to uniform ", { figure: most.ratio }, ") / ",
      "Least likely: ", ...figures(least.picks), " (ratio to uniform ", { figure: least.ratio }, ")"],
    pickChance: (pick, a, b) => [{ figure: pick.join(" ") }, ": ratio to uniform ", { figure: a }, " (independent)",
      ...(b ? [", ", { figure: b }, " (generator)"] : [])],
    cannotRun: "This browser cannot run the page: ",
    // As tessavro-picks --odds [--generator] prints it.
    report(odds) {
      const independent = odds.model === "independent";
      const figure = independent ? "weight" : "states";
      const more = (picks) => (picks.length > 1 ? ` (and ${picks.length - 1} more)` : "");
      return [
        `In plain words: ${independent ? "with the five values a draw takes as independent and uniform"
          : "over all the states the generator can hold"}, pick ${odds.most.picks[0].join(" ")}` +
          `${more(odds.most.picks)} comes up most, ${odds.moreOften} % more often than a fair choice would show it, ` +
          `and ${odds.least.picks[0].join(" ")}${more(odds.least.picks)} least, ${odds.lessOften} % less often; ` +
          "that changes which numbers you see, not your chance of winning: in a fair draw every pick wins with the " +
          "same chance, 1 in 169,911.",
        ...(independent
          ? ["chance of each pick, the five values a draw takes being independent and uniform:",
            "exact, as weight / 32768^5; uniform would be 1/169911 for each pick"]
          : ["chance of each pick over all 2^32 states the generator can hold when a draw starts:",
            `exact, as states / 2^32; uniform would be 2^32/169911 = ${odds.uniform} states for each pick`]),
        `least likely: ${figure} ${odds.least.figure}, ratio ${odds.least.ratio} to uniform, for ${joinPicks(odds.least.picks)}`,
        `most likely:  ${figure} ${odds.most.figure}, ratio ${odds.most.ratio} to uniform, for ${joinPicks(odds.most.picks)}`,
        independent
          ? `sum of all chances: ${odds.total} / 32768^5${odds.addsUp ? " = 1 exactly" : ", not 1"}`
          : `states in all: ${odds.total}${odds.addsUp ? " = 2^32" : ", not 2^32"}`,
        "each number's chance of being in the pick, against 5/31:",
        `  most often ${odds.mostNumber} (${excessOf(odds, odds.mostNumber)}), ` +
          `least often ${odds.leastNumber} (${excessOf(odds, odds.leastNumber)})`,
        ...numberRows(odds.numbers),
        ...(independent
          ? ["outputs of 32768 that RandomBelow(n) turns into each k:",
            ...odds.buckets.map((b) => `  n=${b.n}: ${b.size} for k = ${b.ks.join(" ")}; ${b.otherSize} for the other ${b.others}`)]
          : [`chi-square against uniform: ${odds.chiSquare}, ${odds.freedom} degrees of freedom`,
            "  (states s and s+2^31 always give the same pick, which doubles it; for the 2^31 distinct",
            `  ones it is ${odds.distinct}, where independent uniform draws would give ${odds.freedom} give or take ` +
              `${odds.spread})`]),
      ].join("\n") + "\n";
    },
    refusals: {
      "not-a-seed": () => "not a seed: give a number from 0 to 4294967295, or 0x0 to 0xFFFFFFFF",
      "not-a-count": (r) => `not a count from ${r.low} to ${r.high}`,
      "not-a-time": () => "not a time: give seconds since 1970, or a date and time such as 2001-09-09T10:46:40+09:00",
      "seconds-after-last": () => "after 9999-12-31T23:59:59Z (253402300799), the last time this tool takes",
      "no-such-month": (r) => `no such date: there is no month ${r.month}`,
      "no-such-day": (r) => `no such date: ${monthNames[r.month - 1]} ${r.year} has ${r.days} days`,
      "wrong-weekday": (r) => `wrong weekday: ${String(r.year).padStart(4, "0")}-${String(r.month).padStart(2, "0")}-` +
        `${String(r.day).padStart(2, "0")} is a ${weekdayNames[r.weekday]}`,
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
      "too-long": (r) => `too long: at most ${r.longest} characters`,
      failed: (r) => `could not be worked out (${r.error})`,
    },
  },
};
const weekdayNames = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"];
const monthNames = ["January", "February", "March", "April", "May", "June", "July", "August", "September",
  "October", "November", "December"];
