"""Access: every control named and reached by keyboard, a replay and a search by keyboard
alone, no WCAG A or AA fault axe-core can find, and the page's two languages."""
import os

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from browsers import BROWSERS, PageTest
from page_actions import address, click, open_page, put, views
import settings
from times import DAY, DEMO_TIME, HOME_ZONE, SHARED_ZONE
from tool import tool_find, tool_replay
from waits import loaded, settle, shown_replay, state, wait, wait_search, wait_state
from widths import at_width, resize

CONTROLS_JS = """
return [...document.querySelectorAll('input:not([type=hidden]), button, select, textarea, a[href], summary, ' +
                                     '[tabindex]:not([tabindex="-1"])')]
  .filter((e) => !e.disabled && e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden');
"""
AXE_RUN_JS = """
// axe.run answers by a promise: its answer is left on window for the test to collect.
window.tessavroAxe = null;
axe.run(document, {runOnly: {type: "tag", values: arguments[0]}, resultTypes: ["violations"]})
  .then((results) => { tessavroAxe = results.violations.map((v) =>
          [v.id, v.help, v.nodes.slice(0, 3).map((n) => n.target.join(" "))]); },
        (error) => { tessavroAxe = [["axe failed", String(error), []]]; });
"""
WCAG_AA = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22a", "wcag22aa"]
# A narrow phone, a desktop window, and that window zoomed to 200 %, with what the
# browser must be able to do to show each.
WINDOWS = [("360 px", 360, 800, 1, None), ("1280 px", 1280, 900, 1, None),
           ("1280 px at 200 %", 640, 450, 2, "zooms")]
HEADER_OVERLAPS_JS = """
// The header's text that #lang's box covers, line box by line box, and a page wider than
// its window.
const lang = document.getElementById("lang").getBoundingClientRect();
const over = (a) => a.width > 0 && a.left < lang.right && lang.left < a.right && a.top < lang.bottom &&
  lang.top < a.bottom;
const found = [];
for (const e of document.querySelectorAll("header h1, header p, header nav")) {
  const range = document.createRange();
  range.selectNodeContents(e);
  if ([...range.getClientRects()].some(over)) found.push(e.textContent.trim().slice(0, 40));
}
if (document.documentElement.scrollWidth > innerWidth) found.push("the page is wider than the window");
return found;
"""


TARGETS_JS = """
// The controls shown smaller than 24 by 24 CSS px, WCAG 2.2's least target size.
return [...document.querySelectorAll("input:not([type=hidden]), button, select, textarea, a[href], summary")]
  .filter((e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== "hidden")
  .map((e) => [e.id || e.dataset.number || e.textContent.trim().slice(0, 20) || e.tagName, e.getBoundingClientRect()])
  .filter(([, r]) => r.width < 24 || r.height < 24)
  .map(([name, r]) => `${name}: ${r.width.toFixed(1)} x ${r.height.toFixed(1)}`);
"""


class Fit(PageTest):
    def test_every_control_is_24_px_and_the_language_button_covers_nothing(self):
        # A year's search and a replay of 150 picks show every control the page has: the
        # CSV link and both lists' buttons for more.
        browser = BROWSERS.get(HOME_ZONE)
        try:
            for width in (360, 1280):
                with self.subTest(width=width):
                    at_width(self, browser, width)
                    open_page(browser, address(find="3 8 9 11 19", **{"from": "2026-01-01T00:00:00Z",
                                                                      "to": "2026-12-31T23:59:59Z"}))
                    wait_search(browser)
                    put(browser, {"replay-draws": "150"})
                    click(browser, "replay-go")
                    wait(lambda: browser.execute_script("return !document.getElementById('replay-more').hidden"),
                         "the replay's button for more", 5)
                    for page_lang in ("ja", "en"):
                        if state(browser)["lang"] != page_lang:
                            click(browser, "lang")
                        self.assertEqual(browser.execute_script(TARGETS_JS), [], f"{width} px, {page_lang}")
                        self.assertEqual(browser.execute_script(HEADER_OVERLAPS_JS), [],
                                         f"what #lang covers at {width} px, {page_lang}")
        finally:
            resize(browser, 1280, 1400)


class Keyboard(PageTest):
    zone = HOME_ZONE

    def setUp(self):
        self.browser = BROWSERS.get(self.zone)
        open_page(self.browser, address(seed="0", draws="2"))
        shown_replay(self.browser)

    def test_every_control_has_a_name(self):
        self.needs("accessible_names")
        controls = self.browser.execute_script(CONTROLS_JS)
        self.assertGreater(len(controls), 31 + 10, "the controls found")
        for control in controls:
            what = control.get_attribute("id") or control.get_attribute("outerHTML")[:80]
            with self.subTest(control=what):
                self.assertTrue(control.accessible_name.strip(), f"{what} has no accessible name")

    def test_a_replay_and_a_search_by_keyboard_alone(self):
        browser = self.browser
        focused = "const e = document.activeElement; return e ? (e.id || e.dataset.number || e.tagName) : null"

        def tab_to(name):
            for _ in range(80):
                if browser.execute_script(focused) == name:
                    return
                browser.press_keys(Keys.TAB)
            self.fail(f"Tab never reached {name}")

        def retype(text):  # in the field that has the focus
            browser.press_keys(Keys.END + Keys.BACKSPACE * 40 + text)

        open_page(browser)  # a start by time, the page's first choice
        loaded(browser)
        browser.execute_script("document.activeElement && document.activeElement.blur()")
        tab_to("replay-by-time")
        browser.press_keys(Keys.ARROW_DOWN)  # moves the choice in the group to "seed"
        tab_to("replay-start")
        retype("7")
        tab_to("replay-draws")
        retype("2" + Keys.ENTER)
        expected = tool_replay("seed", "7", 2, self.zone)
        self.assertEqual(settle(lambda: state(browser)["replay"], expected), expected, "the replay by keyboard")
        tab_to("find-pick")
        retype("")
        # The grid is one stop, at its first number; the arrow keys move in it.
        browser.press_keys(Keys.TAB)
        self.assertEqual(browser.execute_script(focused), "1", "the stop after the pick's field")
        keys = {"3": Keys.ARROW_RIGHT * 2, "8": Keys.ARROW_RIGHT * 5, "9": Keys.ARROW_RIGHT, "11": Keys.ARROW_RIGHT * 2}
        for number in ("3", "8", "9", "11"):
            browser.press_keys(keys[number])
            self.assertEqual(browser.execute_script(focused), number, "the number the arrows reached")
            browser.press_keys(Keys.SPACE)
        # Down moves a row as laid out: as many numbers as the first row holds.
        row = browser.execute_script("""const b = [...document.querySelectorAll('#find-grid button')];
            return b.filter((e) => e.offsetTop === b[0].offsetTop).length;""")
        browser.press_keys(Keys.ARROW_DOWN)
        self.assertEqual(browser.execute_script(focused), str(11 + row), "the number under 11")
        browser.press_keys(Keys.END)
        self.assertEqual(browser.execute_script(focused), "31", "End")
        browser.press_keys(Keys.HOME + Keys.ARROW_RIGHT * 18 + Keys.SPACE)
        self.assertEqual(browser.execute_script(focused), "19", "Home, then 18 to the right")
        browser.press_keys(Keys.TAB)
        self.assertEqual(browser.execute_script(focused), "find-from", "the stop after the grid")
        retype(DAY[0])
        tab_to("find-to")
        retype(DAY[1] + Keys.ENTER)
        self.assertEqual(wait_search(browser)["find"]["rows"], tool_find("3 8 9 11 19", *DAY, 1, self.zone),
                         "the search by keyboard")

    def test_tab_reaches_every_control(self):
        browser = self.browser
        controls = browser.execute_script(CONTROLS_JS)
        browser.execute_script("""window.tessavroFocused = [];
            document.addEventListener('focusin', (e) => window.tessavroFocused.push(e.target));
            document.activeElement && document.activeElement.blur();""")
        # Tab stops once in a group of radio buttons, at the one checked; arrows move in it.
        # The grid is one stop. A date-and-time picker may be several, one a part of it.
        missed_js = CONTROLS_JS.replace("return ", "const all = ", 1) + """
            const reached = (e) => window.tessavroFocused.some((f) => f === e ||
              (e.type === 'radio' && f.type === 'radio' && f.name === e.name && f.form === e.form));
            return all.filter((e) => e.tabIndex >= 0 && !reached(e)).map((e) => [e.id || e.outerHTML.slice(0, 80),
                                                                                   e.type === 'datetime-local']);"""
        for _ in range(10):
            browser.press_keys(Keys.TAB * len(controls))
            missed = browser.execute_script(missed_js)
            if not missed:
                break
        self.assertEqual([name for name, picker in missed if not picker], [], "controls Tab never reached")
        with self.subTest("the date-and-time pickers"):
            self.needs("tabs_to_date_fields")
            self.assertEqual([name for name, picker in missed if picker], [], "pickers Tab never reached")


class Access(PageTest):
    """axe-core finds no WCAG 2.0, 2.1 or 2.2 A or AA fault in any view, in either
    language and either colour scheme, narrow, wide or zoomed."""
    zone = HOME_ZONE

    @classmethod
    def setUpClass(cls):
        with open(settings.AXE) as source:
            cls.axe = source.read()

    def test_no_violations(self):
        # In both colour schemes: the dark one has colours of its own to hold to 4.5:1.
        for dark in (False, True):
            browser = BROWSERS.get(self.zone, dark=dark)
            try:
                for view in views(browser):
                    browser.execute_script(self.axe)
                    for page_lang in ("ja", "en"):
                        if state(browser)["lang"] != page_lang:
                            click(browser, "lang")
                        for window, width, height, scale, capability in WINDOWS:
                            with self.subTest(view, lang=page_lang, window=window, dark=dark):
                                if capability:
                                    self.needs(capability)
                                self.assertEqual(resize(browser, width, height, scale), [width, scale],
                                                 "the window's CSS width and pixel ratio")
                                browser.execute_script(AXE_RUN_JS, WCAG_AA)
                                found = wait(lambda: browser.execute_script(
                                    "return tessavroAxe && {violations: tessavroAxe}"), "axe's answer")
                                self.assertEqual(found["violations"], [], f"{view}, {page_lang}, {window}")
            finally:
                resize(browser, 1280, 1400)
                if dark:
                    BROWSERS.close(self.zone, dark=dark)


FOREIGN_WORDS_JS = """
// Words of the other language that the page shows or names its parts with, outside what
// is marked as in that language: Latin words of three letters or more on a Japanese
// page (but for names and what Japanese writes in Latin letters, and hex numbers),
// Japanese on an English one.
const page = document.documentElement.lang;
const foreign = page === "ja" ? /[A-Za-z]{3,}/g : /[\u3040-\u30ff\u3400-\u9fff\uff01-\uff5e]+/g;
const kept = new Set(["Tessavro", "UTC", "CSV"]);
const found = [];
const check = (element, text) => {
  if ((element.closest("[lang]") || document.documentElement).lang !== page) return;
  for (const word of text.replace(/0x[0-9A-Fa-f]+/g, "").match(foreign) || [])
    if (!kept.has(word)) found.push(`${element.id || element.tagName}: ${word}`);
};
const walker = document.createTreeWalker(document.documentElement, NodeFilter.SHOW_TEXT);
for (let node = walker.nextNode(); node; node = walker.nextNode()) {
  const element = node.parentElement;
  if (!element.closest("script, style, [hidden]")) check(element, node.data);
}
for (const element of document.querySelectorAll("[aria-label], [title], [placeholder], [alt]"))
  for (const name of ["aria-label", "title", "placeholder", "alt"])
    if (element.hasAttribute(name)) check(element, element.getAttribute(name));
return found;
"""


class Language(PageTest):
    """Japanese unless the browser prefers another language; #lang switches."""

    def test_each_language_shows_only_its_own_words(self):
        # Where the zone's clocks change, a refusal names it; it is the one name the
        # Japanese page shows that is not Japanese, marked as English.
        browser = BROWSERS.get(SHARED_ZONE)

        def refused(shown):
            return shown["replayError"] and shown["independentReport"]

        views = [
            ("a replay", address(time=DEMO_TIME, draws="3"), shown_replay),
            ("a search", address(find="3 8 9 11 19", **{"from": DAY[0], "to": DAY[1]}), wait_search),
            ("a local time the clocks skip", address(time="2021-03-28T02:30:00"),
             lambda browser: wait_state(browser, refused, "the refusal")),
            ("a time too long", address(time="1" * 101), lambda browser: wait_state(browser, refused, "the refusal")),
            ("the odds", "#odds", loaded),
        ]
        for what, hash_, shown in views:
            open_page(browser, hash_)
            shown(browser)
            loaded(browser)
            for page_lang in ("ja", "en"):
                with self.subTest(what, lang=page_lang):
                    if state(browser)["lang"] != page_lang:
                        click(browser, "lang")
                    self.assertEqual(browser.execute_script(FOREIGN_WORDS_JS), [], f"{what}, {page_lang}")

    def test_language_follows_browser_and_button(self):
        expected = tool_replay("time", DEMO_TIME, 5, HOME_ZONE)
        folder = settings.SCREENSHOTS
        for browser_lang, page_lang, other in [("ja", "ja", "en"), ("en-US", "en", "ja")]:
            with self.subTest(browser=browser_lang):
                browser = BROWSERS.get(HOME_ZONE, browser_lang)
                open_page(browser, address(time=DEMO_TIME, draws="5"))
                shown = shown_replay(browser)
                first = browser.execute_script("return navigator.languages[0]")
                self.assertEqual(first.split("-")[0], browser_lang.split("-")[0],
                                 f"the browser was not started in the language: {first}")
                self.assertEqual(shown["lang"], page_lang, "html[lang]")
                self.assertEqual(shown["replay"], expected)
                if folder:
                    os.makedirs(folder, exist_ok=True)
                    browser.execute_script("window.scrollTo(0, 0)")  # the page's top: its title, zone and #lang
                    browser.save_screenshot(os.path.join(folder, f"tessavro-page-{page_lang}.png"))
                for now in (other, page_lang):
                    click(browser, "lang")
                    self.assertEqual(state(browser)["lang"], now, "html[lang] after pressing #lang")
                self.assertEqual(state(browser)["replay"], expected, "the result after switching languages")
                if browser_lang != "ja":
                    BROWSERS.close(HOME_ZONE, browser_lang)


IN_VIEW_JS = """
// A result's heading: whether it has the focus, stands in the window, and shows the focus.
const e = document.getElementById(arguments[0]);
const r = e.getBoundingClientRect();
const style = getComputedStyle(e);
return {focused: document.activeElement === e, inView: r.top >= 0 && r.bottom <= innerHeight,
        outlined: style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2};
"""


class InView(PageTest):
    """A replay or a search asked for by its form brings its result's heading into view,
    with the focus on it, shown, for a screen reader to read out."""
    zone = HOME_ZONE

    def test_a_result_asked_for_by_a_form_comes_into_view(self):
        browser = BROWSERS.get(self.zone)
        forms = [("replay", {"replay-draws": "3"}, "replay-result-title"),
                 ("find", {"find-pick": "3 8 9 11 19", "find-from": DAY[0], "find-to": DAY[1]}, "find-result-title")]
        try:
            for width in (360, 1280):
                for form, fields, heading in forms:
                    with self.subTest(form, width=width):
                        at_width(self, browser, width, height=640)
                        open_page(browser)
                        loaded(browser)
                        put(browser, fields)
                        browser.execute_script("window.scrollTo(0, 0)")
                        browser.find_element(By.ID, list(fields)[-1]).send_keys(Keys.ENTER)
                        expected = {"focused": True, "inView": True, "outlined": True}
                        self.assertEqual(settle(lambda: browser.execute_script(IN_VIEW_JS, heading), expected),
                                         expected, heading)
                        if form == "find":
                            self.assertEqual(wait_search(browser)["find"]["rows"], tool_find("3 8 9 11 19", *DAY, 1,
                                                                                             self.zone))
                            self.assertTrue(browser.execute_script(IN_VIEW_JS, heading)["focused"], "after the search")
        finally:
            resize(browser, 1280, 1400)
