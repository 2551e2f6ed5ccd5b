"""The odds: the reports, the chart and a pick's ratio are the tool's, for the five
values independent and for the generator's 2^32 states counted on the page."""
import re

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from browsers import BROWSERS, PageTest
from page_actions import click, open_page, opened, put
from processes import pinned
from readings import latin_words, missing_figures
from times import HOME_ZONE
from tool import csv_ratios, tool_ok
from waits import loaded, settle, state, wait
from widths import at_width, resize

LEGIBLE_JS = """
// What makes the odds section hard to read in this window: a label of the chart smaller
// on the screen than the page's small text, outside the chart or over another, and a
// progress label broken over two lines.
const svg = document.getElementById("odds-chart");
const box = svg.getBoundingClientRect();
const small = parseFloat(getComputedStyle(document.querySelector(".help")).fontSize);
const found = [];
const labels = [...svg.querySelectorAll("text")];
const rects = labels.map((label) => label.getBoundingClientRect());
labels.forEach((label, i) => {
  const size = parseFloat(getComputedStyle(label).fontSize) * svg.getScreenCTM().a;
  const r = rects[i];
  if (size < small - 0.01) found.push(`${label.textContent}: ${size.toFixed(1)} px, under ${small} px`);
  if (r.left < box.left - 0.5 || r.right > box.right + 0.5 || r.top < box.top - 0.5 || r.bottom > box.bottom + 0.5)
    found.push(`${label.textContent} goes out of the chart: ${[r.left, r.top, r.right, r.bottom].map(Math.round)} ` +
               `in ${[box.left, box.top, box.right, box.bottom].map(Math.round)}`);
  rects.slice(0, i).forEach((o, j) => {
    if (r.left < o.right && o.left < r.right && r.top < o.bottom && o.top < r.bottom)
      found.push(`${label.textContent} covers ${labels[j].textContent}`);
  });
});
if (labels.filter((label) => /^[0-9]+$/.test(label.textContent)).length < 7)
  found.push("fewer than 7 numbers labelled");
for (const label of document.querySelectorAll("label[for$=-progress]"))  // a box a line it is on
  if (label.getClientRects().length > 1) found.push(`#${label.htmlFor}'s label is broken over lines`);
return found;
"""
# The widths the chart is read at.
WIDTHS = [360, 480, 768, 1280]


def report_numbers(report):
    """The per-number lines of an --odds report: {number: '+0.0469'}."""
    section = report.split("each number's chance of being in the pick", 1)[1]
    section = section.split("\n", 2)[2]  # past the heading and the most/least line
    figures = {}
    for line in section.splitlines():
        pairs = re.findall(r"(\d+) ([+-]\d+\.\d+) %", line)
        if not pairs:
            break
        figures.update((int(n), figure) for n, figure in pairs)
    return figures


def check_report(test, browser, shown_as, report):
    """The report shown in Japanese holds the tool's figures, in Japanese words; in
    English, it is the tool's."""
    shown = state(browser)
    test.assertEqual(shown["lang"], "ja")
    test.assertEqual(missing_figures(shown[shown_as], report), [], "figures missing from the Japanese report")
    test.assertEqual(latin_words(shown[shown_as]), [], "English in the Japanese report")
    click(browser, "lang")
    try:
        test.assertEqual(state(browser)[shown_as], report, "the English report")
    finally:
        click(browser, "lang")


class Odds(PageTest):
    zone = HOME_ZONE

    @classmethod
    def setUpClass(cls):
        cls.browser = opened(cls.zone)
        cls.shown = state(cls.browser)

    def test_independent_report_is_the_tools(self):
        report = tool_ok("--odds")
        check_report(self, self.browser, "independentReport", report)

    def test_pick_ratio_is_the_tools(self):
        ratios = csv_ratios()
        browser = self.browser
        for pick in ["19 11 9 8 3", "1,19,20,24,28", "31 30 29 15 3", "1 2 3 4 5"]:
            with self.subTest(pick=pick):
                expected = ratios[tuple(sorted(int(n) for n in re.split(r"[ ,]+", pick)))]
                put(browser, {"odds-pick": pick})
                click(browser, "odds-pick-go")
                self.assertEqual(settle(lambda: state(browser)["pickRatios"][0], expected), expected, pick)

    def test_chart_agrees_with_report(self):
        figures = report_numbers(tool_ok("--odds"))
        self.assertEqual(sorted(figures), list(range(1, 32)), "the tool's per-number lines")
        chart = {int(n): excess for n, excess in self.shown["chart"]}
        self.assertEqual(sorted(chart), list(range(1, 32)), "the chart's bars")
        self.assertEqual(chart, figures, "the chart's figures")

    def test_each_bars_figure_by_keys_and_by_tap(self):
        # The chart is one control, as a slider: its value is the number chosen, whose
        # figure shows beneath it, by keyboard and by a tap alike, and stays.
        browser = self.browser
        figures = report_numbers(tool_ok("--odds"))
        chosen_js = """const svg = document.getElementById("odds-chart");
            return [svg.getAttribute("aria-valuenow"), svg.getAttribute("aria-valuetext"),
                    document.getElementById("odds-bar").textContent, document.activeElement === svg];"""
        browser.execute_script("document.getElementById('odds-chart').focus()")
        steps = [(Keys.HOME, 1), (Keys.ARROW_RIGHT * 3, 4), (Keys.ARROW_UP, 5), (Keys.ARROW_LEFT, 4),
                 (Keys.PAGE_UP, 9), (Keys.END, 31), (Keys.ARROW_RIGHT, 31), (Keys.PAGE_DOWN, 26), ("tap", 17),
                 ("tap", 1)]
        for keys, number in steps:
            with self.subTest(keys=keys, number=number):
                if keys == "tap":
                    browser.find_element(By.CSS_SELECTOR, f"#odds-chart rect[data-number='{number}']").click()
                else:
                    browser.press_keys(keys)
                words = f"数字 {number}: 5/31 との差 {figures[number]}\u00a0%"
                self.assertEqual(settle(lambda: browser.execute_script(chosen_js), [str(number), words, words, True]),
                                 [str(number), words, words, True], "the number chosen, its words, shown and focused")

    def test_a_trap_in_the_module_is_run_again_then_worded(self):
        # The module traps in the report's first run, or in every run: run again, it is
        # the tool's report; failing again, the failure is said in the page's language.
        browser = self.browser
        trap_js = """const real = wasm.odds;
            let traps = arguments[0];
            wasm.odds = (name) => (traps-- > 0 ? {error: "Out of bounds memory access"} : real(name));
            delete odds.independent;
            try { workOutOdds(); } finally { wasm.odds = real; }"""
        try:
            with self.subTest("one trap"):
                browser.execute_script(trap_js, 1)
                check_report(self, browser, "independentReport", tool_ok("--odds"))
            with self.subTest("a trap every time"):
                browser.execute_script(trap_js, 2)
                self.assertEqual(state(browser)["independentReport"], "計算できませんでした（Out of bounds memory access）")
                click(browser, "lang")
                try:
                    self.assertEqual(state(browser)["independentReport"],
                                     "could not be worked out (Out of bounds memory access)")
                finally:
                    click(browser, "lang")
        finally:
            browser.execute_script("delete odds.independent; workOutOdds();")

    def test_chart_and_labels_legible_at_every_width(self):
        browser = self.browser
        try:
            for width in WIDTHS:
                with self.subTest(width=width):
                    at_width(self, browser, width)
                    for _ in range(2):  # in both languages
                        lang = browser.execute_script("return document.documentElement.lang")
                        self.assertEqual(settle(lambda: browser.execute_script(LEGIBLE_JS), []), [],
                                         f"{width} px, {lang}")
                        click(browser, "lang")
        finally:
            resize(browser, 1280, 1400)


class GeneratorOdds(PageTest):
    """The count over all 2^32 states, in the page's workers: as many as it found it runs
    side by side, which on two cores is two at most, whatever the browser reports."""

    def test_generator_report_and_ratio(self):
        report = tool_ok("--odds", "--generator")
        ratios = csv_ratios("--generator")
        browser = BROWSERS.get(HOME_ZONE)
        with pinned(browser, 2) as cores:
            open_page(browser)
            loaded(browser)
            chosen = int(wait(lambda: browser.execute_script("return document.body.dataset.cores"),
                              "the page's count of its cores", 60))
            reported = browser.execute_script("return navigator.hardwareConcurrency")
            self.assertIn(chosen, range(1, len(cores) + 1),
                          f"the workers run side by side on {len(cores)} cores, of {reported} reported")
            put(browser, {"odds-pick": "30 27 14 11 8"})
            click(browser, "odds-pick-go")
            click(browser, "odds-count")
            seen = set()

            def counted():
                shown = state(browser)
                if shown["oddsProgress"]:
                    seen.add(float(shown["oddsProgress"][0]))
                return shown if shown["generatorReport"] else None

            wait(counted, "the generator report", 180)
            workers = browser.execute_script("return document.getElementById('odds-progress').dataset.workers")
        self.assertEqual(workers, str(chosen), "the workers the count ran in")
        self.assertGreaterEqual(len(seen), 2, "the count's progress never moved")
        check_report(self, browser, "generatorReport", report)
        put(browser, {"odds-pick": "8 11 14 27 30"})
        click(browser, "odds-pick-go")
        expected = ratios[(8, 11, 14, 27, 30)]
        self.assertEqual(settle(lambda: state(browser)["pickRatios"][1], expected), expected,
                         "data-generator-ratio of 8 11 14 27 30")
