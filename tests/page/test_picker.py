"""The picker, the program's own run on the page: with the browser's clock set from
outside it, before 2038, after it and after 2106, the first pick and the next ones are
the native tool's replay of the second the page read; a click, Return or Space on the
button shows the next, says it once and keeps the focus; its link replays them; its logo
is the one for the colour scheme; and on a phone's screen it is at the top, readable and
easy to press."""
import calendar
import time

from selenium.webdriver.common.keys import Keys

from browsers import BROWSERS, PageTest
from page_actions import click, open_page, press_picker, put, read_address, search
from readings import readings
import settings
from times import DAY, HOME_ZONE
from tool import tool_replay
from waits import loaded, settle, shown_replay, state, wait, wait_search
from widths import at_width, resize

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
const reading = document.querySelector("#picker-time .reading").dataset;
return {pick: [1, 2, 3, 4, 5].map((k) => text("picker-" + k)).join(" "),
        utc: reading.utc, local: reading.local, seed: text("picker-seed"), said: text("picker-said"),
        kept: text("picker-kept"),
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

# The logo the picker shows, the two it has, and whether the page prefers the dark one.
LOGO_JS = """
const source = document.querySelector("#picker picture source"), image = document.querySelector("#picker picture img");
return {dark: matchMedia(source.media).matches, shown: image.complete && image.currentSrc, light: image.src,
        darkLogo: source.srcset, size: [image.naturalWidth, image.naturalHeight]};
"""


def second_of(utc):
    return calendar.timegm(time.strptime(utc, "%Y-%m-%dT%H:%M:%SZ"))


class Picker(PageTest):
    zone = HOME_ZONE

    def shown(self, browser):
        return browser.execute_script(PICKER_JS)

    def test_picks_are_the_tools_at_the_clock_read(self):
        # Served, the page reads its clock as from its file: one clock shows it.
        for what, at in CLOCKS if settings.SERVED_PATHS is None else CLOCKS[-1:]:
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
        self.assertEqual([shown["seed"], shown["local"]], [expected["seed"], expected["local"]],
                         "the seed and the local time")
        # The pick is said in one region; the other says what a copy or share did.
        self.assertEqual(shown["live"], ["picker-said", "picker-kept"], "what is read out when it changes")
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
            self.assertEqual([shown["said"], shown["kept"]], ["数字は " + "、".join(shown["pick"].split()), ""],
                             "the pick said, once")
            self.assertEqual(shown["focus"], "picker-change", f"the focus after {press!r}")
        self.assertEqual(picks, [pick for _, pick in expected["picks"]], "the picks, on opening and at each press")
        self.assertEqual(read_address(shown["link"]), {"time": shown["utc"], "draws": str(len(picks))}, "the link")
        click(browser, "picker-link")
        self.assertEqual(shown_replay(browser)["replay"], expected, "the link, followed")

    def test_the_logo_suits_the_colour_scheme(self):
        # Its own in light mode and in dark mode: on a dark page a light box would stand out.
        for dark in (False, True):
            with self.subTest(dark=dark):
                browser = BROWSERS.get(self.zone, dark=dark)
                open_page(browser)
                wait(lambda: browser.execute_script(LOGO_JS)["shown"], "the logo to be shown")
                logo = browser.execute_script(LOGO_JS)
                self.assertNotEqual(logo["darkLogo"], logo["light"], "the two logos")
                self.assertEqual(logo["dark"], dark, "the page prefers dark")
                shown = logo["darkLogo"] if dark else logo["light"]
                self.assertEqual([logo["shown"], logo["size"]], [shown, [100, 60]], "the logo shown")
                if dark:
                    BROWSERS.close(self.zone, dark=dark)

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


KEPT_JS = """
// What the picker keeps for the player: the picks listed, newest first, and what a copy or
// a share said and left selected.
const area = document.getElementById("picker-copy-text");
return {history: [...document.querySelectorAll("#picker-history li")].map((e) => [e.dataset.press, e.dataset.pick]),
        kept: document.getElementById("picker-kept").textContent,
        area: area.hidden ? null : [area.value, area.selectionStart, area.selectionEnd],
        focus: document.activeElement && document.activeElement.id};
"""
# The page's clipboard, or its Web Share, as a stand-in that notes what it is given:
# arguments[0] says whether to note a copy ("copy"), refuse one ("refuse") or share ("share").
STAND_IN_JS = """
window.tessavroGiven = null;
const clipboard = navigator.clipboard || {};
if (!navigator.clipboard) Object.defineProperty(navigator, "clipboard", {value: clipboard, configurable: true});
Object.defineProperty(clipboard, "writeText", {configurable: true, value: arguments[0] === "refuse"
  ? () => Promise.reject(new DOMException("not allowed", "NotAllowedError"))
  : (text) => { window.tessavroGiven = {copied: text}; return Promise.resolve(); }});
Object.defineProperty(navigator, "share", {configurable: true, value: arguments[0] !== "share" ? undefined
  : (data) => { window.tessavroGiven = {shared: data}; return Promise.resolve(); }});
"""


class Keeping(PageTest):
    """The picks shown are listed newest first; copy and share give them, with their start,
    seed and replay link, in the page's language; the picker's run is its own."""
    zone = HOME_ZONE

    def setUp(self):
        self.browser = BROWSERS.get(self.zone)
        open_page(self.browser)
        wait(lambda: self.browser.execute_script("return document.body.dataset.ready"), "the page to be ready")

    def expected_text(self, lang, draws):
        """The text a copy gives, from the tool's replay of the second the page read: the
        start as the page writes a time (checked by its clock faces), the seed, the picks."""
        start = self.browser.execute_script("return document.querySelector('#picker-time .reading').dataset.utc")
        expected = tool_replay("time", start, draws, self.zone)
        names = {"ja": lambda press: "開いたとき" if press == 0 else f"{press} 回目",
                 "en": lambda press: "On opening" if press == 0 else f"Press {press}"}[lang]
        title, opened, seed = {"ja": ("Tessavro の数字", "開いた時刻: ", "シード: "),
                               "en": ("Tessavro picks", "Opened at: ", "Seed: ")}[lang]
        return start, expected, [title, opened, seed + expected["seed"],
                                 *[f"{names(int(press))}: {pick}" for press, pick in expected["picks"]]]

    def check_text(self, text, lang, draws):
        start, expected, lines = self.expected_text(lang, draws)
        shown = text.split("\n")
        self.assertEqual(shown.pop(), "", "the text ends its last line")
        self.assertEqual(len(shown), len(lines) + 1, f"the lines of {text!r}")
        self.assertEqual(shown[0], lines[0], "the title")
        self.assertTrue(shown[1].startswith(lines[1]), shown[1])
        self.assertEqual(readings(shown[1], lang), [expected["local"][:19], start[:19]], "the start, local then UTC")
        self.assertEqual(shown[2:-1], lines[2:], "the seed and the picks")
        link = {"ja": "再現: ", "en": "Replay: "}[lang]
        self.assertTrue(shown[-1].startswith(link + settings.PAGE_URL + "#"), shown[-1])
        self.assertEqual(read_address(shown[-1].split("#", 1)[1]), {"time": start, "draws": str(draws)}, "the link")

    def test_the_picks_shown_are_listed_newest_first(self):
        press_picker(self.browser, 3)
        start = self.browser.execute_script("return document.querySelector('#picker-time .reading').dataset.utc")
        expected = tool_replay("time", start, 4, self.zone)["picks"]
        self.assertEqual(self.browser.execute_script(KEPT_JS)["history"], expected[::-1])

    def test_copy_and_share_give_the_picks_in_the_pages_language(self):
        browser = self.browser
        press_picker(self.browser, 2)
        for lang, stand_in, button in [("ja", "copy", "picker-copy"), ("en", "copy", "picker-copy"),
                                       ("ja", "share", "picker-share"), ("en", "copy", "picker-share")]:
            with self.subTest(lang=lang, button=button, given=stand_in):
                if state(browser)["lang"] != lang:
                    click(browser, "lang")
                browser.execute_script(STAND_IN_JS, stand_in)
                click(browser, button)
                given = wait(lambda: browser.execute_script("return window.tessavroGiven"), "what was given", 5)
                if stand_in == "share":
                    self.assertEqual(given["shared"]["title"], "Tessavro 数字の記録", "the title shared")
                    text = given["shared"]["text"]
                else:
                    text = given["copied"]
                self.check_text(text, lang, 3)
                said = {"copy": {"ja": "コピーしました", "en": "Copied"}, "share": {"ja": "共有しました"}}[stand_in][lang]
                self.assertEqual(settle(lambda: browser.execute_script(KEPT_JS)["kept"], said), said, "what was said")

    def test_without_a_clipboard_the_text_is_left_selected(self):
        browser = self.browser
        browser.execute_script(STAND_IN_JS, "refuse")
        click(browser, "picker-copy")
        kept = wait(lambda: browser.execute_script(KEPT_JS)["area"] and browser.execute_script(KEPT_JS),
                    "the text shown to copy", 5)
        text, begin, end = kept["area"]
        self.check_text(text, "ja", 1)
        self.assertEqual([begin, end, kept["focus"]], [0, len(text), "picker-copy-text"], "the text selected")
        self.assertIn(kept["kept"], ("コピーしました", "コピーできませんでした。選択してある文字をコピーしてください"))

    def test_copy_reaches_the_clipboard(self):
        self.needs("reads_clipboard")
        press_picker(self.browser, 1)
        click(self.browser, "picker-copy")
        wait(lambda: self.browser.execute_script(KEPT_JS)["kept"], "the copy to be done", 5)
        self.check_text(self.browser.read_clipboard(), "ja", 2)

    def test_share_hands_the_picks_to_the_system(self):
        self.needs("shares")
        click(self.browser, "picker-share")
        self.assertEqual(settle(lambda: self.browser.execute_script(KEPT_JS)["kept"], "共有しました"), "共有しました")

    def test_the_pickers_run_is_its_own(self):
        # Replays, searches and the count between presses draw with the same generator
        # word: the picker's next pick must still be the next of its own start.
        browser = self.browser
        press_picker(self.browser, 1)
        put(browser, {"replay-start": "7"})
        click(browser, "replay-by-seed")
        click(browser, "replay-go")
        shown_replay(browser)
        press_picker(self.browser, 1)
        search(browser, "3 8 9 11 19", *DAY, 2)
        wait_search(browser)
        press_picker(self.browser, 1)
        click(browser, "odds-count")
        wait(lambda: browser.execute_script(
            "return !document.querySelector('#odds-model [value=generator]').disabled"), "the count", 120)
        press_picker(self.browser, 1)
        start = browser.execute_script("return document.querySelector('#picker-time .reading').dataset.utc")
        expected = tool_replay("time", start, 5, self.zone)["picks"]
        self.assertEqual(browser.execute_script(KEPT_JS)["history"][::-1], expected,
                         "the picks after a replay, a search and the count")
