"""The odds: the reports, the chart and a pick's ratio are the tool's, for the five
values independent and for the generator's 2^32 states counted on the page."""
import re

from fixtures import (BROWSERS, HOME_ZONE, PageTest, click, csv_ratios, fill, loaded, open_page, settle, state,
                      tool_ok, wait)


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


class Odds(PageTest):
    zone = HOME_ZONE

    @classmethod
    def setUpClass(cls):
        cls.browser = BROWSERS.get(cls.zone)
        open_page(cls.browser)
        cls.shown = loaded(cls.browser)

    def test_independent_report_is_the_tools(self):
        self.assertEqual(self.shown["independentReport"], tool_ok("--odds"))

    def test_pick_ratio_is_the_tools(self):
        ratios = csv_ratios()
        browser = self.browser
        for pick in ["19 11 9 8 3", "1,19,20,24,28", "31 30 29 15 3", "1 2 3 4 5"]:
            with self.subTest(pick=pick):
                expected = ratios[tuple(sorted(int(n) for n in re.split(r"[ ,]+", pick)))]
                fill(browser, "odds-pick", pick)
                click(browser, "odds-pick-go")
                self.assertEqual(settle(lambda: state(browser)["pickRatios"][0], expected), expected, pick)

    def test_chart_agrees_with_report(self):
        figures = report_numbers(tool_ok("--odds"))
        self.assertEqual(sorted(figures), list(range(1, 32)), "the tool's per-number lines")
        chart = {int(n): excess for n, excess in self.shown["chart"]}
        self.assertEqual(sorted(chart), list(range(1, 32)), "the chart's bars")
        for number in range(1, 32):
            # The report rounds to 4 decimals; the chart may hold more.
            self.assertAlmostEqual(float(chart[number]), float(figures[number]), delta=0.00005 + 1e-9,
                                   msg=f"number {number}: chart {chart[number]}, report {figures[number]}")


class GeneratorOdds(PageTest):
    """The count over all 2^32 states: some seconds natively, tens of seconds on the page."""

    def test_generator_report_and_ratio(self):
        report = tool_ok("--odds", "--generator")
        ratios = csv_ratios("--generator")
        browser = BROWSERS.get(HOME_ZONE)
        open_page(browser)
        loaded(browser)
        fill(browser, "odds-pick", "30 27 14 11 8")
        click(browser, "odds-pick-go")
        click(browser, "odds-count")
        seen = set()

        def counted():
            shown = state(browser)
            if shown["oddsProgress"]:
                seen.add(float(shown["oddsProgress"][0]))
            return shown if shown["generatorReport"] else None

        shown = wait(counted, "the generator report", 180)
        self.assertGreaterEqual(len(seen), 2, "the count's progress never moved")
        self.assertEqual(shown["generatorReport"], report)
        fill(browser, "odds-pick", "8 11 14 27 30")
        click(browser, "odds-pick-go")
        expected = ratios[(8, 11, 14, 27, 30)]
        self.assertEqual(settle(lambda: state(browser)["pickRatios"][1], expected), expected,
                         "data-generator-ratio of 8 11 14 27 30")
