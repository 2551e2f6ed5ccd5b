"""The picker, the program's own run on the page: with the browser's clock set from
outside it, before 2038, after it and after 2106, the first pick and the next ones are
the native tool's replay of the second the page read; a click, Return or Space on the
button shows the next, says it once and keeps the focus; its link replays them; and on
a phone's screen it is at the top, readable and easy to press."""
import calendar
import time

from selenium.webdriver.common.keys import Keys

from fixtures import (BROWSERS, HOME_ZONE, PageTest, at_width, click, loaded, open_page, read_address, resize, settle,
                      shown_replay, tool_replay, wait)
import fixtures

# The seconds the browser's clock is set to, each a little ahead of the real one: before
# 2^31 seconds (2038), past it, and past 2^32 (2106), where the program seeds with the low
# 32 bits. Not behind: Firefox ESR crashes now and then as it starts on a clock set back.
CLOCKS = [("before 2038", "2030-01-01T00:00:00Z"), ("after 2038", "2040-06-01T00:00:00Z"),
          ("after 2106", "2107-01-01T00:00:00Z")]
PRESSES = [Keys.ENTER, Keys.SPACE, "click", Keys.ENTER]

PICKER_JS = """
const text = (id) => document.getElementById(id).textContent;
const live = [...document.querySelectorAll("#picker [aria-live], #picker [role=status], #picker [role=alert], " +
                                           "#picker output")];
return {pick: [1, 2, 3, 4, 5].map((k) => document.getElementById("picker-" + k).value).join(" "),
        utc: text("picker-utc"), local: text("picker-local"), seed: text("picker-seed"), said: text("picker-said"),
        link: document.getElementById("picker-link").getAttribute("href"),
        live: live.map((e) => e.id), focus: document.activeElement && document.activeElement.id};
"""
PHONE_JS = """
// What keeps the picker from a phone's first screen: anything of it below the screen or
// beyond its width, numbers smaller than the page's text, a button under 44 px.
const found = [];
const body = parseFloat(getComputedStyle(document.body).fontSize);
for (const e of document.querySelectorAll("#picker .picker, #picker .picker *")) {
  const r = e.getBoundingClientRect();
  if (r.bottom > innerHeight || r.right > innerWidth || r.left < 0)
    found.push(`${e.id || e.tagName} at ${[r.left, r.top, r.right, r.bottom].map(Math.round)}`);
}
for (let k = 1; k <= 5; k++) {
  const size = parseFloat(getComputedStyle(document.getElementById("picker-" + k)).fontSize);
  if (size < body) found.push(`number ${k}: ${size} px, under the text's ${body} px`);
}
const button = document.getElementById("picker-change").getBoundingClientRect();
if (button.width < 44 || button.height < 44) found.push(`the button: ${button.width} x ${button.height} px`);
if (document.documentElement.scrollWidth > innerWidth) found.push("the page is wider than the screen");
return found;
"""


def second_of(utc):
    return calendar.timegm(time.strptime(utc, "%Y-%m-%dT%H:%M:%SZ"))


class Picker(PageTest):
    zone = HOME_ZONE

    def shown(self, browser):
        return browser.execute_script(PICKER_JS)

    def test_picks_are_the_tools_at_the_clock_read(self):
        # Served, the page reads its clock as from its file: one clock shows it.
        for what, at in CLOCKS if fixtures.SERVED_PATHS is None else CLOCKS[-1:]:
            with self.subTest(what):
                shift = second_of(at) - int(time.time())
                browser = BROWSERS.get(self.zone, clock_shift=shift)
                try:
                    self.check_run(browser, shift)
                finally:
                    BROWSERS.close(self.zone, clock_shift=shift)

    def check_run(self, browser, shift):
        before = time.time()
        open_page(browser)
        wait(lambda: browser.execute_script("return document.body.dataset.ready"), "the page to be ready")
        after = time.time()
        shown = self.shown(browser)
        second = second_of(shown["utc"])
        self.assertGreaterEqual(second, int(before) + shift, "the second the page read: before it opened")
        self.assertLessEqual(second, int(after) + shift, "the second the page read: after it was ready")
        expected = tool_replay("time", shown["utc"], 1 + len(PRESSES), self.zone)
        self.assertEqual([shown["seed"], shown["local"]], [expected["seed"], f"({expected['local']})"],
                         "the seed and the local time")
        self.assertEqual(shown["live"], ["picker-said"], "what is read out when it changes")
        picks = [shown["pick"]]

        def taken():  # a pick may be the one before: the link's count of picks tells
            now = self.shown(browser)
            return now if read_address(now["link"])["draws"] == str(len(picks) + 1) else None

        browser.execute_script("document.getElementById('picker-change').focus()")
        for press in PRESSES:
            if press == "click":
                click(browser, "picker-change")
            else:
                browser.press_keys(press)
            shown = wait(taken, f"the pick after {press!r}", 5)
            picks.append(shown["pick"])
            self.assertEqual(shown["said"], "数字は " + "、".join(shown["pick"].split()), "the pick said")
            self.assertEqual(shown["focus"], "picker-change", f"the focus after {press!r}")
        self.assertEqual(picks, [pick for _, pick in expected["picks"]], "the picks, on opening and at each press")
        self.assertEqual(read_address(shown["link"]), {"time": shown["utc"], "draws": str(len(picks))}, "the link")
        click(browser, "picker-link")
        self.assertEqual(shown_replay(browser)["replay"], expected, "the link, followed")

    def test_on_a_phones_screen(self):
        browser = BROWSERS.get(self.zone)
        try:
            at_width(self, browser, 360, height=640)
            for lang in ("ja", "en"):
                with self.subTest(lang=lang):
                    open_page(browser)
                    loaded(browser)
                    if lang == "en":
                        click(browser, "lang")
                    browser.execute_script("window.scrollTo(0, 0)")
                    self.assertEqual(settle(lambda: browser.execute_script(PHONE_JS), []), [])
        finally:
            resize(browser, 1280, 1400)
