"""Every kind of refusal in each form, in Japanese and in English: the words are the
tool's, the refused field is marked and takes the focus, the result shown before is taken
away and the address keeps the last input answered."""
import re

from browsers import BROWSERS, PageTest
from page_actions import address, click, fill, open_page, put, search
from readings import latin_words, readings
from times import DAY, SHARED_ZONE
from tool import tool_refusal, tool_replay
from waits import MARK_JS, REFUSED_JS, settle, shown_replay, state, wait, wait_search, wait_state

# One input for each kind of refusal, by the form that meets it: (kind, form, inputs, the
# field refused). The tool's words for the same input are the English page's; the
# Japanese page words each kind itself, with the same values.
REFUSALS = [
    ("not-a-seed", "replay", {"by": "seed", "start": "4294967296"}, "replay-start"),
    ("not-a-seed", "replay", {"by": "seed", "start": "0x1G"}, "replay-start"),
    ("not-a-count", "replay", {"by": "seed", "start": "5", "draws": "0"}, "replay-draws"),
    ("not-a-time", "replay", {"start": "2001-09-09"}, "replay-start"),
    ("seconds-after-last", "replay", {"start": "253402300800"}, "replay-start"),
    ("no-such-month", "replay", {"start": "2001-13-01T00:00:00Z"}, "replay-start"),
    ("no-such-day", "replay", {"start": "2001-02-29T00:00:00Z"}, "replay-start"),
    ("wrong-weekday", "replay", {"start": "2027年1月1日(土) 22:15:03"}, "replay-start"),
    ("leap-second", "replay", {"start": "2016-12-31T23:59:60Z"}, "replay-start"),
    ("no-such-time-of-day", "replay", {"start": "2001-01-01T24:00:00Z"}, "replay-start"),
    ("not-an-offset", "replay", {"start": "2001-01-01T00:00:00+24:00"}, "replay-start"),
    ("skipped-local-time", "replay", {"start": "2021-03-28T02:30:00"}, "replay-start"),
    ("repeated-local-time", "replay", {"start": "2021-10-31T02:30:00"}, "replay-start"),
    ("before-first", "replay", {"start": "1969-12-31T23:59:59Z"}, "replay-start"),
    ("after-last", "replay", {"start": "9999-12-31T23:59:59-01:00"}, "replay-start"),
    ("not-a-number", "find", {"pick": "3 8 9 11 32"}, "find-pick"),
    ("number-twice", "find", {"pick": "3 8 8 11 19"}, "find-pick"),
    ("not-five-numbers", "find", {"pick": "3 8 9 11"}, "find-pick"),
    ("from-after-to", "find", {"from": DAY[1], "to": DAY[0]}, "find-to"),
    ("skipped-local-time", "find", {"from": "2021-03-28T02:00:00", "to": "2021-03-29T00:00:00"}, "find-from"),
    ("not-a-count", "find", {"draws": "0"}, "find-draws"),
    ("not-a-number", "odds", {"pick": "1 2 3 4 x"}, "odds-pick"),
    ("not-five-numbers", "odds", {"pick": "1 2 3 4"}, "odds-pick"),
    ("number-twice", "odds", {"pick": "1 2 2 3 4"}, "odds-pick"),
]
# The values each kind carries besides its field and kind, and no others.
VALUES = {
    "not-a-count": ["low", "high"], "no-such-month": ["year", "month"], "no-such-day": ["year", "month", "days"],
    "wrong-weekday": ["year", "month", "day", "weekday"],
    "not-an-offset": ["text"], "skipped-local-time": ["zone"], "repeated-local-time": ["zone", "first", "second"],
    "not-a-number": ["text"], "number-twice": ["number"], "not-five-numbers": ["number"],
    "from-after-to": ["first", "second"],
}
FORMS = {  # the form's fields, their defaults, the button, and the state it shows
    "replay": ({"by": "time", "start": "", "draws": "3"}, "replay-go", "replay"),
    "find": ({"pick": "3 8 9 11 19", "from": DAY[0], "to": DAY[1], "draws": "1"}, "find-go", "find"),
    "odds": ({"pick": ""}, "odds-pick-go", "pickRatios"),
}
# What each form's result shows once a refusal has taken it away.
CLEARED = {"replay": {"seed": "", "utc": "", "local": "", "picks": []}, "find": {"count": "0", "rows": []},
           "pickRatios": [None, None]}
TAKEN = {  # an answer each form takes: the one shown before each refusal
    "replay": {"by": "seed", "start": "12345", "draws": "2"},
    "find": FORMS["find"][0],
    "odds": {"pick": "3 8 9 11 19"},
}


def tool_args(form, fields):
    if form == "replay":
        return [f"--{fields['by']}", fields["start"], "--draws", fields["draws"]]
    if form == "find":
        return ["--find", fields["pick"], "--from", fields["from"], "--to", fields["to"], "--draws", fields["draws"]]
    return ["--find", fields["pick"], "--from", "0", "--to", "0"]


def submit(browser, form, fields, typed=()):
    """Fills the form and sends it: the fields named in typed by keystroke, the others by script."""
    if form == "replay":
        click(browser, f"replay-by-{fields['by']}")
    put(browser, {f"{form}-{name}": value for name, value in fields.items() if name != "by" and name not in typed})
    for name in typed:
        if name != "by":
            fill(browser, f"{form}-{name}", fields[name])
    click(browser, FORMS[form][1])


class Refusals(PageTest):
    zone = SHARED_ZONE

    def take(self, browser, form):
        """Submits the answer the form takes, and waits until it is shown."""
        submit(browser, form, {**FORMS[form][0], **TAKEN[form]})
        wait(lambda: browser.execute_script("return document.getElementById(arguments[0]).dataset.refused === ''",
                                            f"{form}-error"), f"the {form} form to take its answer", 5)
        if form == "find":
            wait_search(browser)

    def test_every_kind_in_both_languages(self):
        browser = BROWSERS.get(self.zone)
        # A result in each form, for each refusal to take away.
        open_page(browser, address(seed="12345", draws="2"))
        shown_replay(browser)
        search(browser, "3 8 9 11 19", *DAY, 1)
        wait_search(browser)
        put(browser, {"odds-pick": "3 8 9 11 19"})
        click(browser, "odds-pick-go")
        before = wait_state(browser, lambda s: s["pickRatios"] and s["pickRatios"][0], "the pick's ratio", 5)
        self.assertTrue(before["replay"]["picks"] and before["find"]["rows"], "results to take away")
        kinds = browser.execute_script("return wasm.refusalKinds()")
        self.assertIn("skipped-local-time", kinds, "the module's kinds of refusal")
        self.assertEqual(sorted(set(kinds) - {kind for kind, _, _, _ in REFUSALS}), [], "kinds no case meets")
        zone_name = browser.execute_script("return document.getElementById('zone').textContent")
        typed_whole = set()  # the forms met once with every field typed; after, only the inputs refused are
        for kind, form, given, field in REFUSALS:
            defaults, _, kept = FORMS[form]
            fields = {**defaults, **given}
            typed = given if form in typed_whole else fields
            typed_whole.add(form)
            with self.subTest(kind, form=form, fields=fields):
                reason = tool_refusal(*tool_args(form, fields), zone=self.zone).replace(f"TZ={self.zone}", zone_name)
                error_id = f"{form}-error"
                browser.execute_script("document.getElementById(arguments[0]).dataset.refused = ''", error_id)
                answered_address = state(browser)["hash"]
                submit(browser, form, fields, typed)
                shown_kind, ja, en = wait(lambda: browser.execute_script(REFUSED_JS, error_id), f"{kind} shown", 5)
                self.assertEqual(shown_kind, kind, "the kind the page was given")
                english = reason.replace("--from ", "From ").replace("--to ", "To ")
                self.assertEqual(en, english, "the English words are the tool's")
                self.assertTrue(ja.startswith("受け付けられません: "), ja)
                words = ja.replace(zone_name, "")
                self.assertEqual(latin_words(words), [], f"English in the Japanese words: {ja}")
                self.assertRegex(words, r"[\u3040-\u30ff\u4e00-\u9fff]{4}", f"no Japanese sentence: {ja}")
                # The times the English names are written as the Japanese page writes times.
                times = re.findall(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", english)
                self.assertEqual(readings(ja, "ja"), [time[:19] for time in times], f"the times of {english!r}")
                # A date alone, as Japanese writes one.
                for year, month, day in re.findall(r"(\d{4})-(\d\d)-(\d\d)(?!T)", english):
                    self.assertIn(f"{int(year)}年{int(month)}月{int(day)}日", ja, f"the date of {english!r}")
                others = re.sub(r"\S*T\d\d:\S*Z|\d{4}-\d\d-\d\d", "", english)
                for value in re.findall(r"[0-9][0-9:+-]*", others):
                    self.assertIn(value, ja, f"the value {value} of {english!r}")
                self.assertEqual(state(browser)[kept], CLEARED[kept], "the result shown before the refusal")
                self.assertEqual(state(browser)["hash"], answered_address, "the address after the refusal")
                mark = browser.execute_script(MARK_JS, error_id, field, form)
                self.assertEqual(f"{form}-{mark['field']}", field, "the answer's field")
                self.assertEqual(mark["keys"], sorted(["field", "refused", *VALUES.get(kind, [])]), "the answer's keys")
                self.assertEqual(mark["invalid"], "true", f"aria-invalid of #{field}")
                self.assertTrue(mark["describedByError"], f"#{field}'s aria-describedby does not name #{error_id}")
                self.assertEqual(mark["focus"], field, "the focus after the refusal")
                self.take(browser, form)
                mark = browser.execute_script(MARK_JS, error_id, field, form)
                self.assertIn(mark["invalid"], (None, "false"), f"aria-invalid of #{field} once an answer is taken")
                self.assertFalse(mark["describedByError"], f"#{field} still described by #{error_id} once taken")
                self.assertEqual(mark["invalidInForm"], [], "fields still marked once an answer is taken")
                self.assertEqual(state(browser)[kept], before[kept], "the result of the answer taken")

    def test_the_reason_is_reworded_when_the_language_changes_and_cleared_when_taken(self):
        browser = BROWSERS.get(self.zone)
        open_page(browser, address(time="2021-03-28T02:30:00"))
        ja = wait(lambda: browser.execute_script(REFUSED_JS, "replay-error"), "the refusal")[1]
        zone_name = browser.execute_script("return document.getElementById('zone').textContent")
        reason = tool_refusal("--time", "2021-03-28T02:30:00", zone=self.zone).replace(f"TZ={self.zone}", zone_name)
        click(browser, "lang")
        self.assertEqual(browser.execute_script(REFUSED_JS, "replay-error")[1], "Refused: " + reason,
                         "the words after #lang")
        click(browser, "lang")
        self.assertEqual(browser.execute_script(REFUSED_JS, "replay-error")[1], ja, "the words after #lang twice")
        submit(browser, "replay", {"by": "seed", "start": "7", "draws": "2"})
        expected = tool_replay("seed", "7", 2, self.zone)
        self.assertEqual(settle(lambda: state(browser)["replay"], expected), expected)
        self.assertEqual(state(browser)["replayError"], "", "the alert keeps a refusal after a start it takes")
