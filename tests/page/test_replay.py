"""Replays in time zones around their changes of the clocks, and the page's addresses:
what the page shows for a start is what the native tool says in the same zone."""
import re

from selenium.webdriver.common.by import By

from browsers import BROWSERS, PageTest
from page_actions import address, click, fill, open_page, put, read_address, search, show_address
from readings import missing_figures, readings
from times import DAY, DEMO_TIME, HOME_ZONE, SHARED_ZONE
from tool import tool_find, tool_ok, tool_replay
from waits import REFUSED_JS, loaded, settle, shown_replay, state, wait, wait_search, wait_state

# Starts around changes of the clocks, as kind (time or seed) and text, over the clock's
# whole span, to 2106: the browser's rules for a zone must hold as long as the tool's.
# The native tool says what each gives, or why it is refused, in the same zone.
ZONES = {
    "Europe/Berlin": [
        ("time", "2021-03-28T03:00:00"), ("time", "2021-03-28 02:30:00"), ("time", "2021-10-31T02:30:00+01:00"),
        ("time", "2021-10-31T03:00:00"), ("time", "2021-03-28T01:00:00Z"), ("seed", "1000000000"),
        ("time", "2077-07-04T12:00:00"), ("time", "2099-03-29T02:30:00"), ("time", "2099-10-25T02:30:00"),
        ("time", "2106-02-07T06:28:15Z"),
        # As phones and Japanese forms write times.
        ("time", "2021/3/28 3:00"), ("time", "2021-03-28 02:30"), ("time", "2021年10月31日 2時30分"),
        ("time", "2021年3月28日(日) 1:59:59"), ("time", "2021/10/31 3:00:00+01:00"), ("time", "2099年10月25日 3時")],
    "America/New_York": [
        ("time", "2021-03-14T03:00:00"), ("time", "2021-11-07T01:30:00"), ("time", "2021-11-07T01:30:00-0500"),
        ("time", "2021-11-07t06:30:00z"), ("seed", "0x3B9ACA00"), ("time", "2077-07-04T12:00:00"),
        ("time", "2105-03-08T02:30:00"), ("time", "2105-11-01T01:30:00"), ("time", "2106-02-07T01:28:15"),
        ("time", "2021/11/7 1:30"), ("time", "2021年11月7日 1時30分-05:00"), ("time", "2105/3/8 2:30")],
    "Australia/Adelaide": [
        ("time", "2021-10-03T03:00:00"), ("time", "2021-04-04T02:30:00"), ("time", "2021-04-04T02:30:00+10:30"),
        ("time", "2021-10-02T16:30:00Z"), ("time", "1000000000"), ("time", "2077-07-04T12:00:00"),
        ("time", "2105-10-04T02:30:00"), ("time", "2105-04-05T02:30:00"), ("time", "2106-01-01T12:00:00")],
    "Asia/Kolkata": [
        ("time", "1970-01-01T05:30:00"), ("time", "1970-01-01T05:29:59"), ("time", "2001-09-09T07:16:40"),
        ("time", "2001-09-09T07:16:40+05:30"), ("seed", "4294967295"), ("time", "2090-06-01T12:00:00")],
    "Asia/Kathmandu": [
        ("time", "1985-12-31T23:59:59"), ("time", "1986-01-01T00:10:00"), ("time", "1986-01-01T00:15:00"),
        ("time", "2001-09-09T07:31:40"), ("time", "2001-09-09T07:31:40+0545"), ("time", "2090-06-01T12:00:00")],
    "Pacific/Apia": [
        ("time", "2011-12-29T23:59:59"), ("time", "2011-12-30T12:00:00"), ("time", "2011-12-31T00:00:00"),
        ("time", "2011-12-31T00:00:00+14"), ("time", "2011-12-30T10:00:00Z"), ("time", "2106-02-07T06:28:15Z")],
    # An offset of whole seconds, -00:44:30, until 1972-01-07, when the clocks went on to UTC.
    "Africa/Monrovia": [
        ("time", "1970-01-01T00:00:00Z"), ("time", "1971-06-01T12:00:00"), ("time", "1972-01-06T23:59:59"),
        ("time", "1972-01-07T00:20:00"), ("time", "1972-01-07T00:44:30"), ("seed", "63000000")],
    "Australia/Lord_Howe": [
        ("time", "2021-10-03T02:30:00"), ("time", "2021-10-03T02:15:00"), ("time", "2021-04-04T01:45:00"),
        ("time", "2021-04-04T01:45:00+11:00"), ("time", "2021-04-04T01:45:00+10:30"),
        ("time", "1985-03-03T01:30:00"), ("time", "1985-03-03T02:30:00"), ("time", "2090-01-01T12:00:00"),
        ("time", "2090-04-02T01:45:00")],
}
# Some engines name these two by their older names.
OLD_NAMES = {"Asia/Kolkata": "Asia/Calcutta", "Asia/Kathmandu": "Asia/Katmandu"}
# Searches over SHARED_ZONE's changes of the clocks, the hour skipped and the hour twice.
CHANGES = [("3 8 9 11 19", "2021-03-25T00:00:00", "2021-04-01T00:00:00", 3),
           ("3 8 9 11 19", "2021-10-28T00:00:00", "2021-11-01T00:00:00", 3)]

WORKER_ZONE_JS = """
// A worker's time zone, and the local hour it gives a moment: the page's own workers are
// made the same way, from a blob.
window.tessavroWorker = null;
const source = "postMessage([Intl.DateTimeFormat().resolvedOptions().timeZone, new Date(" + arguments[0] +
               ").getHours()])";
const worker = new Worker(URL.createObjectURL(new Blob([source], {type: "text/javascript"})));
worker.onmessage = (e) => { window.tessavroWorker = e.data; worker.terminate(); };
"""


def reason_texts(reason, zone):
    """The tool names the zone as TZ gives it ("TZ=Europe/Berlin"), the page as the
    browser does ("Europe/Berlin"): either reads right."""
    return {reason.replace(f"TZ={zone}", name) for name in (zone, OLD_NAMES.get(zone, zone))}


def zone_of(browser):
    return browser.execute_script("return Intl.DateTimeFormat().resolvedOptions().timeZone")


class Zones(PageTest):
    @classmethod
    def setUpClass(cls):
        BROWSERS.warm((zone, "ja") for zone in sorted(ZONES))

    def replays(self, browser, zone):
        """Checks every start of the zone against the tool; returns what the page showed."""
        shown_all = []
        for kind, start in ZONES[zone]:
            with self.subTest(zone=zone, kind=kind, start=start):
                expected = tool_replay(kind, start, 3, zone)
                show_address(browser, address(**{kind: start, "draws": "3"}))
                shown = shown_replay(browser)
                if "reason" in expected:
                    english = browser.execute_script(REFUSED_JS, "replay-error")[2]
                    self.assertIn(english, reason_texts(expected["reason"], zone),
                                  f"the alert shows {shown['replayError']!r}, the tool {expected['reason']!r}")
                    self.assertEqual(shown["replay"]["picks"], [], "picks shown for a refused start")
                    shown_all.append(english)
                else:
                    self.assertEqual(shown["replayError"], "", "a refusal shown")
                    self.assertEqual(shown["replay"], expected)
                    shown_all.append(shown["replay"])
        return shown_all

    def opened_in(self, browser, zone):
        """Opens the page and checks that it is in the zone, and says so in #zone."""
        open_page(browser, address(seed="0", draws="1"))
        seen = shown_replay(browser)
        name = zone_of(browser)
        self.assertIn(name, (zone, OLD_NAMES.get(zone)), "the browser is not in the zone")
        self.assertEqual(seen["zone"], name, "#zone")

    def check_zone(self, zone):
        browser = BROWSERS.get(zone)
        try:
            self.opened_in(browser, zone)
            self.replays(browser, zone)
        finally:
            if zone not in (SHARED_ZONE, HOME_ZONE):
                BROWSERS.release(zone)

    def test_override_and_TZ_agree_in_the_page_and_its_workers(self):
        # A browser told its zone shows, and finds in its workers, what one started in it
        # (TZ) does, and both what the tool says.
        self.needs("overrides_time_zone")
        zone = SHARED_ZONE
        shown = {}
        for how, browser in (("TZ", BROWSERS.get(zone, by_tz=True)), ("override", BROWSERS.get(zone))):
            with self.subTest(how):
                self.opened_in(browser, zone)
                browser.execute_script(WORKER_ZONE_JS, 1616893200000)  # 2021-03-28T01:00:00Z, 03:00 in Berlin
                self.assertEqual(wait(lambda: browser.execute_script("return window.tessavroWorker"),
                                      "a worker's answer", 5), [zone, 3], "a worker's time zone and local hour")
                found = []
                for pick, start, end, draws in CHANGES:
                    search(browser, pick, start, end, draws)
                    found.append(wait_search(browser, 60)["find"]["rows"])
                    self.assertEqual(found[-1], tool_find(pick, start, end, draws, zone), f"{start} to {end}")
                shown[how] = (self.replays(browser, zone), found)
        if len(shown) == 2:  # else a subtest has failed already
            self.assertEqual(shown["override"], shown["TZ"], "what the page shows by the override and by TZ")


for _zone in ZONES:
    setattr(Zones, "test_" + re.sub(r"\W", "_", _zone), lambda self, zone=_zone: self.check_zone(zone))


class Address(PageTest):
    zone = HOME_ZONE

    def setUp(self):
        self.browser = BROWSERS.get(self.zone)

    def test_opening_an_address_shows_its_result(self):
        browser = self.browser
        find_fields = dict(find="3 8 9 11 19", **{"from": DAY[0], "to": DAY[1]}, draws="2")
        cases = [
            ("seed", address(seed="1000000000", draws="2"), ("seed", "1000000000", 2)),
            ("time with an offset", address(time=DEMO_TIME, draws="5"), ("time", DEMO_TIME, 5)),
            ("local time with a space", address(time="2001-09-09 10:46:40", draws="1"),
             ("time", "2001-09-09 10:46:40", 1)),
            ("find", address(**find_fields), None),
            ("odds", "#odds", None),
        ]
        for what, hash_, replay in cases:
            with self.subTest(what, address=hash_):
                open_page(browser, hash_)
                if replay:
                    expected = tool_replay(*replay, self.zone)
                    self.assertEqual(shown_replay(browser)["replay"], expected)
                elif what == "find":
                    expected = tool_find("3 8 9 11 19", *DAY, 2, self.zone)
                    self.assertEqual(wait_search(browser)["find"]["rows"], expected)
                else:
                    shown = loaded(browser)
                    self.assertEqual(missing_figures(shown["independentReport"], tool_ok("--odds")), [])
                    self.assertEqual(len(shown["chart"]), 31)

    def test_using_a_form_sets_the_address(self):
        browser = self.browser
        open_page(browser)
        loaded(browser)
        cases = [
            ("replay by seed", {"replay-by-seed": None, "replay-start": "7", "replay-draws": "2"}, "replay-go",
             {"seed": "7", "draws": "2"}),
            ("replay by time", {"replay-by-time": None, "replay-start": DEMO_TIME, "replay-draws": "3"}, "replay-go",
             {"time": DEMO_TIME, "draws": "3"}),
            ("find", {"find-pick": "3 8 9 11 19", "find-from": DAY[0], "find-to": DAY[1], "find-draws": "2"},
             "find-go", {"find": "3 8 9 11 19", "from": DAY[0], "to": DAY[1], "draws": "2"}),
        ]
        for what, inputs, button, fields in cases:
            with self.subTest(what):
                for id_, value in inputs.items():
                    if value is None:
                        click(browser, id_)
                put(browser, {id_: value for id_, value in inputs.items() if value is not None})
                old = state(browser)["hash"]
                click(browser, button)
                hash_ = wait_state(browser, lambda s: s["hash"] != old, "location.hash to change", 5)["hash"]
                self.assertEqual(read_address(hash_), fields, f"{what}: {hash_}")
                if "find" in fields:
                    shown = wait_search(browser)["find"]
                else:
                    shown = shown_replay(browser)["replay"]
                # The address, opened afresh, shows the same.
                open_page(browser, hash_)
                again = wait_search(browser)["find"] if "find" in fields else shown_replay(browser)["replay"]
                self.assertEqual(again, shown, f"{what}: {hash_} opened afresh")


# The page's fields, each with a text none of them holds as the page opens: a section's
# name in the address must change none.
MARKED = {"replay-start": "1000000000", "replay-draws": "3", "find-pick": "1 2 3", "find-from": "not a time",
          "find-to": DAY[1], "find-draws": "2", "odds-pick": "3 8"}
SECTIONS = ["picker", "replay", "find", "odds"]
SECTION_JS = """
// Where the section stands in the window, and what the forms show: their fields, refusals and results.
const top = document.getElementById(arguments[0]).getBoundingClientRect().top;
return {inView: top > -2 && top < innerHeight / 2,
        fields: Object.fromEntries(arguments[1].map((id) => [id, document.getElementById(id).value])),
        refused: [...document.querySelectorAll(".error")].map((e) => e.textContent).filter(Boolean),
        opened: (document.querySelector("#picker-time .reading") || {dataset: {local: ""}}).dataset.local.slice(0, 19),
        results: [...document.querySelectorAll(".result")].filter((e) => !e.hidden).map((e) => e.id)};
"""


class Navigation(PageTest):
    """A section's name in the address, as the page's navigation links to, moves there
    and runs nothing; only values in the address do."""
    zone = HOME_ZONE

    def test_the_navigation_only_moves(self):
        browser = BROWSERS.get(self.zone)
        open_page(browser)
        loaded(browser)
        put(browser, MARKED)
        for section in SECTIONS + SECTIONS[::-1]:
            with self.subTest("a link", section=section):
                browser.find_element(By.CSS_SELECTOR, f"nav a[href='#{section}']").click()
                shown = wait(lambda: browser.execute_script(SECTION_JS, section, list(MARKED)), "the section", 5)
                self.assertTrue(settle(lambda: browser.execute_script(SECTION_JS, section, list(MARKED))["inView"],
                                       True), f"#{section} in view")
                self.assertEqual(shown["fields"], MARKED, "the fields")
                self.assertEqual([shown["refused"], shown["results"]], [[], []], "refusals and results shown")
                self.assertEqual(state(browser)["hash"], f"#{section}")

    def test_an_address_of_a_section_opens_it_and_runs_nothing(self):
        browser = BROWSERS.get(self.zone)
        open_page(browser)
        loaded(browser)
        defaults = browser.execute_script(SECTION_JS, "picker", list(MARKED))["fields"]
        del defaults["replay-start"]  # the second the page read, which moves on
        for section in SECTIONS:
            with self.subTest(section=section):
                open_page(browser, f"#{section}")
                loaded(browser)
                wait(lambda: browser.execute_script(SECTION_JS, section, list(MARKED))["inView"], f"#{section}", 5)
                seen = browser.execute_script(SECTION_JS, section, list(MARKED))
                self.assertEqual(seen["fields"].pop("replay-start"), seen["opened"], "the replay's start: as opened")
                self.assertEqual([seen["fields"], seen["refused"], seen["results"]], [defaults, [], []])


# Starts read as a player reads them, local first with the zone named at that moment,
# then UTC: a zone, a start, and what the zone's name holds in each language then.
READ = [
    ("Asia/Tokyo", "2001-09-09T01:46:40Z", {"ja": "日本標準時", "en": "Japan Standard Time"}),
    ("Europe/Berlin", "2021-07-01T12:00:00Z", {"ja": "夏時間", "en": "Summer Time"}),
    ("Europe/Berlin", "2021-01-01T23:30:00Z", {"ja": "標準時", "en": "Standard Time"}),
    ("America/New_York", "2021-11-07T06:30:00Z", {"ja": "標準時", "en": "Standard Time"}),
    ("Australia/Lord_Howe", "2021-04-03T14:45:00Z", {"ja": "", "en": ""}),
    ("Africa/Monrovia", "1971-06-01T12:00:00Z", {"ja": "", "en": ""}),  # an offset of -00:44:30
]


class Reading(PageTest):
    def test_times_are_written_in_the_pages_language(self):
        for zone, start, names in READ:
            browser = BROWSERS.get(zone)
            try:
                expected = tool_replay("time", start, 1, zone)
                open_page(browser, address(time=start, draws="1"))
                shown_replay(browser)
                for lang in ("ja", "en"):
                    with self.subTest(zone=zone, start=start, lang=lang):
                        if state(browser)["lang"] != lang:
                            click(browser, "lang")
                        text = browser.execute_script("return document.getElementById('replay-time').textContent")
                        self.assertEqual(readings(text, lang), [expected["local"][:19], expected["utc"][:19]], text)
                        self.assertIn(names[lang], text.split("UTC")[0], "the zone's name at that moment, before UTC")
            finally:
                if zone not in (SHARED_ZONE, HOME_ZONE):
                    BROWSERS.release(zone)


CHOOSER_JS = """
// Each time field's date-and-time picker: its type and step, whether it shows, and what it
// and its field hold.
return [...document.querySelectorAll("input.choose")].map((e) =>
  [e.id, e.type, e.step, e.getClientRects().length > 0, e.value, document.getElementById(e.dataset.for).value]);
"""
# A time picked as the platform's picker gives it: the value set, and an input told.
PICK_TIME_JS = """
const e = document.getElementById(arguments[0]);
e.value = arguments[1];
e.dispatchEvent(new Event("input", {bubbles: true}));
"""


class Choosers(PageTest):
    """Beside each time field, the browser's own date-and-time picker, to the second: what
    it picks fills the field as a local time, what is typed shows in it, and the picks of
    a time picked are the tool's."""
    zone = SHARED_ZONE

    def test_a_time_picked_fills_its_field(self):
        browser = BROWSERS.get(self.zone)
        open_page(browser)
        loaded(browser)
        shown = {id_: rest for id_, *rest in browser.execute_script(CHOOSER_JS)}
        if not shown:
            self.skipTest("the browser has no date-and-time picker: the fields stand alone")
        self.assertEqual(sorted(shown), ["find-from-choose", "find-to-choose", "replay-start-choose"])
        for id_, (kind, step, visible, _, _) in shown.items():
            self.assertEqual([kind, step, visible], ["datetime-local", "1", True], f"#{id_}: to the second, shown")
        # The picker writes a time without its seconds when they are 0.
        cases = [("replay-start-choose", "2021-10-31T02:30:00+01:00", "2021-10-31T02:30"),  # the hour twice, once more
                 ("find-from-choose", "2021-03-28T01:00:00Z", "2021-03-28T03:00"),
                 ("find-to-choose", "1000000000", "2001-09-09T03:46:40")]
        for id_, typed, local in cases:
            with self.subTest(id_):
                field = id_.rsplit("-", 1)[0]
                fill(browser, field, typed)
                now = {i: rest for i, *rest in browser.execute_script(CHOOSER_JS)}[id_]
                self.assertEqual(now[3], local, "the picker shows the time typed, in local time")
                browser.execute_script(PICK_TIME_JS, id_, "2021-07-01T12:34:56")
                now = {i: rest for i, *rest in browser.execute_script(CHOOSER_JS)}[id_]
                self.assertEqual(now[4], "2021-07-01T12:34:56", "the field after a time is picked")
        click(browser, "replay-by-time")
        put(browser, {"replay-draws": "2"})
        click(browser, "replay-go")
        expected = tool_replay("time", "2021-07-01T12:34:56", 2, self.zone)
        self.assertEqual(settle(lambda: state(browser)["replay"], expected), expected, "the replay of a time picked")
        click(browser, "replay-by-seed")
        self.assertFalse({i: rest for i, *rest in browser.execute_script(CHOOSER_JS)}["replay-start-choose"][2],
                         "the picker beside a seed")
