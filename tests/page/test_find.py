"""Finding the starts that show a pick: the page lists the tool's lines, the grid puts a
pick together, and a search over the whole clock shows its progress and cancels."""
import calendar
import itertools
import re
import time

from selenium.webdriver.common.by import By

from selenium.webdriver.common.keys import Keys

from browsers import BROWSERS, PageTest
from page_actions import CSV_JS, click, opened, put, search
from processes import cpu_seconds
from readings import readings
import settings
from times import DAY, SHARED_ZONE, WHOLE_CLOCK
from tool import tool_find, tool_replay
from waits import settle, state, wait, wait_search

# Reads the CSV the page makes from then on, in the page: its count of lines, whether
# they are in order of second and press, and a few of them.
CSV_READ_JS = """
window.tessavroCsv = null;
const make = URL.createObjectURL;
URL.createObjectURL = (blob) => {
  blob.text().then((text) => {
    const lines = text.split("\\r\\n").slice(1, -1).map((line) => line.split(","));
    const key = ([second, , , press]) => Number(second) * 1e6 + Number(press);
    const step = Math.max(1, Math.floor(lines.length / 8));
    window.tessavroCsv = {count: lines.length, ordered: lines.every((line, k) => !k || key(lines[k - 1]) < key(line)),
                          some: lines.filter((_, k) => k % step === 0)};
  });
  return make(blob);
};
"""
ROW_TEXTS_JS = "return [...document.querySelectorAll('#find-results li')].map((e) => e.textContent)"
# How many workers the page runs side by side, once it has found out; how many it made.
CORES_JS = "return document.body.dataset.cores"
MADE_JS = "return Number(document.body.dataset.workersMade)"
# How many workers the page's next searches run in; "" for as many as run side by side.
SEARCH_WORKERS_JS = "document.body.dataset.searchWorkers = arguments[0]"


# The rows the page lists at a time: as many again come with each press of its button.
PAGE_ROWS = 25


def cores_busy(browser, seconds):
    """How many cores the browser keeps busy, on average over the next seconds."""
    before = cpu_seconds(browser.pid)
    time.sleep(seconds)
    return (cpu_seconds(browser.pid) - before) / seconds


class Find(PageTest):
    zone = SHARED_ZONE

    @classmethod
    def tearDownClass(cls):
        # The last test may leave a whole-clock search busy in it.
        BROWSERS.close(cls.zone)

    def setUp(self):
        self.browser = opened(self.zone)
        self.browser.execute_script(SEARCH_WORKERS_JS, "")

    def test_search_lists_the_tools_lines(self):
        # Each in one worker and in three, whose parts must fit together as the tool's
        # search: a week and a second is no whole number of parts of three workers.
        cases = [
            ("a day", "19 11 9 8 3", *DAY, 1),
            ("a week over a change of the clocks", "3,8,9,11,19", "2021-03-25T00:00:00", "2021-04-01T00:00:00", 3),
            ("a day with nothing in it", "1 2 3 4 5", "2021-03-28T00:00:00", "2021-03-28T06:00:00", 2),
            ("two days over a change of the clocks in 2100", "3 8 9 11 19", "2100-10-30T00:00:00",
             "2100-11-01T00:00:00", 3),
            ("the whole clock", "3 8 9 11 19", *WHOLE_CLOCK, 1),
        ]
        browser = self.browser
        for (what, pick, start, end, draws), workers in itertools.product(cases, (1, 3)):
            with self.subTest(what, workers=workers):
                browser.execute_script(SEARCH_WORKERS_JS, str(workers))
                expected = tool_find(pick, start, end, draws, self.zone)
                search(browser, pick, start, end, draws)
                shown = wait_search(browser, 60)
                self.assertEqual(shown["findError"], "", what)
                rows = shown["find"]["rows"]
                self.assertEqual(len(rows), min(PAGE_ROWS, len(expected)), f"{what}: rows listed")
                self.assertEqual(rows, expected[:len(rows)], what)
                self.assertEqual(shown["find"]["count"], str(len(expected)), f"{what}: data-count")
                # Each row reads as the player reads a time: local first, then UTC.
                faces = [readings(text, "ja") for text in browser.execute_script(ROW_TEXTS_JS)]
                times = [line.split() for line, _ in expected[:len(rows)]]
                self.assertEqual(faces, [[local[:19], utc[:19]] for utc, local in times], f"{what}: the rows as read")
                self.assertIsNotNone(shown["csv"], f"{what}: no CSV link after the search")
                self.assertTrue(shown["csv"][1], f"{what}: the CSV link has no download attribute")
                href = browser.execute_script(CSV_JS)
                self.assertRegex(href, r"^(blob|data):", f"{what}: the CSV link, once pressed")
                text = wait(lambda: browser.execute_script("return window.tessavroCsv"), "the CSV's text", 10)
                # The tool's lines, each with its second first.
                lines = []
                for line, press in expected:
                    utc, local = line.split()
                    second = calendar.timegm(time.strptime(utc, "%Y-%m-%dT%H:%M:%SZ"))
                    lines.append(f"{second},{utc},{local},{press}\r\n")
                self.assertEqual(text, "second,utc,local,press\r\n" + "".join(lines), f"{what}: the CSV")

    def test_a_found_start_replays(self):
        browser = self.browser
        week = ("2021-03-25T00:00:00", "2021-04-01T00:00:00")
        search(browser, "3 8 9 11 19", *week, 3)
        rows = wait_search(browser)["find"]["rows"]
        presses = [press for _, press in rows]
        self.assertIn("0", presses, "a start shown on opening")
        self.assertTrue(set(presses) - {"0"}, "a start shown after a press")
        for index in (presses.index("0"), next(k for k, press in enumerate(presses) if press != "0")):
            utc, press = rows[index][0].split()[0], int(rows[index][1])
            with self.subTest(start=utc, press=press):
                browser.find_element(By.CSS_SELECTOR, f"#find-results li:nth-child({index + 1}) a").click()
                shown = wait(lambda: state(browser)["replay"]["utc"] == utc and state(browser), "the replay", 5)
                expected = tool_replay("time", utc, press + 1, self.zone)
                self.assertEqual(shown["replay"], expected, "the replay the link shows")
                self.assertEqual(expected["picks"][-1][1].split(), ["3", "8", "9", "11", "19"], "its last pick")
                search(browser, "3 8 9 11 19", *week, 3)
                wait_search(browser)

    def test_searches_again_in_the_workers_kept(self):
        # Workers are made once and kept: a second search runs in those made before, and so
        # does a search after a Cancel, which ends those busy and makes others in their place.
        browser = self.browser
        cores = int(wait(lambda: browser.execute_script(CORES_JS), "the page's count of its cores", 30))
        made = browser.execute_script(MADE_JS)

        def waiting():  # the workers listed, once they are those kept waiting
            workers = browser.workers()
            return workers if len(workers) == cores else None

        listed = wait(waiting, f"{cores} workers listed", 10) if settings.ENGINE.lists_workers else None
        week = ("a week", "3 8 9 11 19", "2021-03-25T00:00:00", "2021-04-01T00:00:00", 3)
        for what, pick, start, end, draws in [("a day", "19 11 9 8 3", *DAY, 1), week]:
            with self.subTest(what):
                search(browser, pick, start, end, draws)
                self.assertEqual(wait_search(browser)["find"]["rows"], tool_find(pick, start, end, draws, self.zone),
                                 what)
                self.assertEqual(browser.execute_script(MADE_JS), made, f"workers made for {what}")
                if listed is not None:
                    self.assertEqual(sorted(browser.workers()), sorted(listed), f"the workers listed after {what}")
        search(browser, "3 8 9 11 19", *WHOLE_CLOCK, 1000)
        wait(lambda: float(state(browser)["findProgress"][0]) > 0, "the search's progress", 30)
        click(browser, "find-cancel")
        wait(lambda: state(browser)["findState"] == "cancelled", "the Cancel", 5)
        # One made in the place of each of the search's workers busy at Cancel.
        remade = browser.execute_script(MADE_JS)
        self.assertIn(remade - made, range(1, cores + 1), "workers made after a Cancel")
        _, pick, start, end, draws = week
        search(browser, pick, start, end, draws)
        self.assertEqual(wait_search(browser)["find"]["rows"], tool_find(pick, start, end, draws, self.zone),
                         "the search after a Cancel")
        self.assertEqual(browser.execute_script(MADE_JS), remade, "workers made for the search after a Cancel")

    def test_more_lists_the_next_rows(self):
        # 2026 holds 188 starts of this pick: a page of them, then a page more at each
        # press, and the last of them.
        browser = self.browser
        expected = tool_find("3 8 9 11 19", "2026-01-01T00:00:00Z", "2026-12-31T23:59:59Z", 1, self.zone)
        pages = -(-len(expected) // PAGE_ROWS)
        self.assertGreater(pages, 2, "the starts of 2026, in pages")
        search(browser, "3 8 9 11 19", "2026-01-01T00:00:00Z", "2026-12-31T23:59:59Z", 1)
        self.assertEqual(wait_search(browser)["find"]["rows"], expected[:PAGE_ROWS], "the first page")
        hidden = "return document.getElementById('find-more').hidden"
        for page in range(2, pages + 1):
            self.assertFalse(browser.execute_script(hidden), f"no button for page {page}")
            click(browser, "find-more")
            self.assertEqual(state(browser)["find"]["rows"], expected[:page * PAGE_ROWS], f"with page {page}")
        self.assertTrue(browser.execute_script(hidden), "the button stays with every row shown")

        # The whole clock's starts come to the page in a few batches; the rows go on
        # across them.
        expected = tool_find("3 8 9 11 19", *WHOLE_CLOCK, 1, self.zone)
        search(browser, "3 8 9 11 19", *WHOLE_CLOCK, 1)
        wait_search(browser, 60)
        browser.execute_script("for (let i = 0; i < 50; i++) document.getElementById('find-more').click()")
        self.assertEqual(state(browser)["find"]["rows"], expected[:51 * PAGE_ROWS], "after pressing it 50 times")

    def test_grid_toggles_numbers(self):
        browser = self.browser

        def grid():
            return browser.execute_script("""return [...document.querySelectorAll('#find-grid button[data-number]')]
                .map((b) => [Number(b.dataset.number), b.getAttribute('aria-pressed')]);""")

        def typed():
            value = browser.find_element(By.ID, "find-pick").get_attribute("value")
            return sorted(int(n) for n in re.split(r"[\s,]+", value.strip()) if n)

        self.assertEqual([n for n, _ in grid()], list(range(1, 32)), "the grid's numbers")
        put(browser, {"find-pick": ""})
        steps = [(19, [19]), (3, [3, 19]), (11, [3, 11, 19]), (3, [11, 19]), (3, [3, 11, 19]), (8, [3, 8, 11, 19]),
                 (9, [3, 8, 9, 11, 19])]
        for number, numbers in steps:
            browser.find_element(By.CSS_SELECTOR, f"#find-grid button[data-number='{number}']").click()
            self.assertEqual(typed(), numbers, f"#find-pick after pressing {number}")
            pressed = [n for n, pressed in grid() if pressed == "true"]
            self.assertEqual(pressed, numbers, f"aria-pressed after pressing {number}")
        # The pick put together on the grid is the one searched.
        put(browser, {"find-from": DAY[0], "find-to": DAY[1], "find-draws": "1"})
        click(browser, "find-go")
        self.assertEqual(wait_search(browser)["find"]["rows"], tool_find("3 8 9 11 19", *DAY, 1, self.zone))

    def test_whole_clock_search_moves_and_cancels(self):
        browser = self.browser
        # The workers the page keeps, once it has counted its cores; the search runs in
        # three, all of which Cancel must stop.
        cores = int(wait(lambda: browser.execute_script(CORES_JS), "the page's count of its cores", 30))
        browser.execute_script(SEARCH_WORKERS_JS, "3")
        # Three thousand picks of every start: long enough to be seen running, and for a
        # worker left computing after Cancel to be still at it when the cores are read (a
        # thousand took 9 s in Chromium on a 15-core machine).
        search(browser, "3 8 9 11 19", *WHOLE_CLOCK, 3000)
        values = set()

        def moved():
            shown = state(browser)
            if shown["findState"] == "running" and shown["findProgress"]:
                values.add(float(shown["findProgress"][0]))
            return len(values) >= 2

        wait(moved, "two different progress values while the search runs", 30)
        wait(lambda: int(state(browser)["find"]["count"]) > 0, "a start found", 30)
        searching = cores_busy(browser, 1)
        self.assertGreater(searching, 0.3, "cores busy while searching: too few to see the search end by")
        click(browser, "find-cancel")
        # A cancel must take effect at once: 1 s is a generous bound.
        wait(lambda: browser.execute_script("return document.getElementById('find-status').dataset.state")
             == "cancelled", "data-state 'cancelled' after Cancel", 1)
        stopped = state(browser)
        time.sleep(0.5)
        later = state(browser)
        self.assertEqual(later["findState"], "cancelled")
        self.assertEqual(later["findProgress"], stopped["findProgress"], "the progress moves after Cancel")
        self.assertEqual(later["find"], stopped["find"], "results come in after Cancel")
        # The work ends with what it shows: the browser's processes stop computing within
        # a few seconds (what the workers had sent still arrives), and where the browser
        # lists its workers, the cancelled ones are gone, those kept waiting the only ones
        # left, made in their place.
        busy = []
        wait(lambda: busy.append(cores_busy(browser, 0.5)) or busy[-1] < searching / 4,
             f"the search's computing to end after Cancel ({searching:.2f} cores busy while searching)", 5)
        with self.subTest("the workers left"):
            self.needs("lists_workers")
            self.assertEqual(settle(lambda: len(browser.workers()), cores), cores, "workers left after Cancel")
        # What was found stays, with how far the search went, and the CSV of it, by keyboard.
        value, maximum = later["findProgress"]
        self.assertIn(f" {int(100 * float(value) / float(maximum))} % ",
                      browser.execute_script("return document.getElementById('find-status').textContent"),
                      "how far the search had gone")
        focus = "return document.activeElement && document.activeElement.id"
        self.assertEqual(browser.execute_script(focus), "find-go", "the focus after Cancel")
        # The CSV is made as its link takes the focus: it is read as it is made, in the
        # page, which hands over its count of lines, whether they are in order, and some.
        browser.execute_script(CSV_READ_JS)
        browser.press_keys(Keys.TAB)
        self.assertEqual(browser.execute_script(focus), "find-csv", "Tab from the search's button")
        self.assertRegex(browser.execute_script("return document.activeElement.href"), r"^blob:", "the CSV link")
        saved = wait(lambda: browser.execute_script("return window.tessavroCsv"), "the CSV's text", 10)
        self.assertEqual([saved["count"], saved["ordered"]], [int(later["find"]["count"]), True],
                         "the CSV's lines against the count, and their order")
        for second, _, _, press in saved["some"]:
            picks = tool_replay("time", second, int(press) + 1, self.zone)["picks"]
            self.assertEqual(sorted(map(int, picks[-1][1].split())), [3, 8, 9, 11, 19], f"{second}, press {press}")
        # And the page searches again.
        search(browser, "3 8 9 11 19", *DAY, 1)
        self.assertEqual(wait_search(browser)["find"]["rows"], tool_find("3 8 9 11 19", *DAY, 1, self.zone))
