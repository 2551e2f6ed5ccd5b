"""Whatever a player types, pastes or links: every field and the address answer any text
with the result or a refusal in the page's words that names the field, and never with an
uncaught error; Japanese is read as an input method types it; and texts of megabytes
cross into the module and back, its memory growing under the call, with the right answer."""
import urllib.parse

from browsers import PageTest
from page_actions import CSV_JS, address, click, fill, opened, put, read_address, search
from times import DAY, DEMO_TIME, HOME_ZONE, WHOLE_CLOCK
from tool import csv_ratios, tool_find, tool_replay
from waits import MARK_JS, REFUSED_JS, settle, shown_replay, state, wait, wait_search, wait_state

ERRORS_JS = """
// The page's uncaught errors from now on.
window.tessavroErrors = [];
addEventListener("error", (e) => tessavroErrors.push(String(e.message)));
addEventListener("unhandledrejection", (e) => tessavroErrors.push(String(e.reason)));
"""
# A pasted text, piece.repeat(times), made in the page: megabytes need not cross the
# driver. HALF, which the driver can carry, stands for half a surrogate pair, which it cannot.
HALF = "\ue000"
PASTE_JS = """
const [id, piece, times] = arguments;
const field = document.getElementById(id);
field.value = piece.replaceAll("\\ue000", "\\ud800").repeat(times);
field.dispatchEvent(new Event("input", {bubbles: true}));
"""
LONGEST = 100  # the most characters a field takes
MEGABYTES = 2 << 20

PICK = "3 8 9 11 19"

# Texts no field takes, as (what, piece, times, the piece as an address carries it), and
# the kind of refusal each gets where it is not too long: the field's. An address carries
# half a surrogate pair as the escapes of its UTF-8, which are no text, and a broken
# escape as it is.
HOSTILE = [
    ("megabytes", "7", MEGABYTES, "7"),
    ("one character too many", "1", LONGEST + 1, "1"),
    ("control characters", "1\x00 2\x01 3\x1b 4\x7f 5\t6", 1, None),
    ("quotes and backslashes", "\"'\\\" \\u0000 </script>", 1, None),
    ("half a surrogate pair", HALF + " 3 8 9 11", 1, "%ED%A0%80%203%208%209%2011"),
    ("a broken escape", "%E0%A4%A 1", 1, "%E0%A4%A%201"),
]
TOO_LONG = {"megabytes", "one character too many"}
# Each field: how a start is given (replay), the address that fills it (its key, and the
# other fields), and the refusal an ordinary text it cannot read gets.
FIELDS = [
    ("replay-start", "time", ("time", {"draws": "2"}), "not-a-time"),
    ("replay-start", "seed", ("seed", {"draws": "2"}), "not-a-seed"),
    ("replay-draws", "time", ("draws", {"time": DEMO_TIME}), "not-a-count"),
    ("find-pick", None, ("find", {"from": DAY[0], "to": DAY[1]}), "not-a-number"),
    ("find-from", None, ("from", {"find": PICK, "to": DAY[1]}), "not-a-time"),
    ("find-to", None, ("to", {"find": PICK, "from": DAY[0]}), "not-a-time"),
    ("find-draws", None, ("draws", {"find": PICK, "from": DAY[0], "to": DAY[1]}), "not-a-count"),
    ("odds-pick", None, None, "not-a-number"),
]
# What fills each form's fields, and its button.
FORMS = {
    "replay": ({"replay-start": DEMO_TIME, "replay-draws": "2"}, "replay-go"),
    "find": ({"find-pick": PICK, "find-from": DAY[0], "find-to": DAY[1], "find-draws": "1"}, "find-go"),
    "odds": ({"odds-pick": PICK}, "odds-pick-go"),
}


class Hostile(PageTest):
    zone = HOME_ZONE

    @classmethod
    def setUpClass(cls):
        cls.browser = opened(cls.zone)
        cls.browser.execute_script(ERRORS_JS)

    def refused(self, field, kind, words_hold=None):
        """Waits for the refusal of field's form; checks its kind, field, marks and words."""
        browser = self.browser
        form = field.split("-")[0]
        shown_kind, words, english = wait(lambda: browser.execute_script(REFUSED_JS, f"{form}-error"),
                                          f"a refusal in the {form} form", 5)
        self.assertEqual(shown_kind, kind, f"the refusal of {field}: {english[:200]}")
        mark = browser.execute_script(MARK_JS, f"{form}-error", field, form)
        self.assertEqual(f"{form}-{mark['field']}", field, "the field the refusal names")
        self.assertEqual(mark["invalid"], "true", f"aria-invalid of #{field}")
        self.assertEqual(mark["focus"], field, "the focus after the refusal")
        self.assertTrue(words.startswith("受け付けられません: "), words)
        if words_hold:
            self.assertIn(words_hold, words)
        self.assertEqual(browser.execute_script("return tessavroErrors"), [], "uncaught errors")

    def clear_refusal(self, form):
        self.browser.execute_script("document.getElementById(arguments[0]).dataset.refused = ''", f"{form}-error")

    def test_any_text_in_any_field_is_refused_in_words(self):
        browser = self.browser
        for field, by, _, kind in FIELDS:
            form = field.split("-")[0]
            filled, button = FORMS[form]
            for what, piece, times, _ in HOSTILE:
                with self.subTest(field=field, by=by, text=what):
                    if by:
                        click(browser, f"replay-by-{by}")
                    put(browser, {other: "7" if by == "seed" and other == "replay-start" else value
                                  for other, value in filled.items()})
                    browser.execute_script(PASTE_JS, field, piece, times)
                    self.clear_refusal(form)
                    click(browser, button)
                    if what in TOO_LONG:
                        self.refused(field, "too-long", f"{LONGEST} 文字まで")
                        continue
                    self.refused(field, kind)
                    if kind == "not-a-number":  # the word it could not read, as typed, through JSON
                        word = piece.split(" ")[0].replace(HALF, "\ufffd")
                        self.assertEqual(browser.execute_script(
                            "return document.getElementById(arguments[0]).answer.text", f"{form}-error"), word)
                    kept = browser.execute_script("return document.getElementById(arguments[0]).value"
                                                  ".replaceAll('\\ud800', arguments[1])", field, HALF)
                    # A browser may keep half a pair as it is, or as U+FFFD, as these three do.
                    self.assertIn(kept, (piece, piece.replace(HALF, "\ufffd")), "the text refused, kept in its field")
        self.check_still_working()

    def test_any_text_in_the_address_is_refused_in_words(self):
        browser = self.browser
        for field, by, place, kind in FIELDS:
            if place is None:
                continue
            key, others = place
            for what, piece, times, carried in HOSTILE:
                if what == "megabytes":
                    times //= 4  # as many as every engine keeps in an address: a longer one is below
                with self.subTest(key=key, by=by, text=what):
                    form = field.split("-")[0]
                    self.clear_refusal(form)
                    browser.execute_script("location.hash = arguments[0] + arguments[1].repeat(arguments[2])",
                                           address(**others) + f"&{key}=",
                                           carried or urllib.parse.quote(piece, safe=""), times)
                    self.refused(field, "too-long" if what in TOO_LONG else kind)
        self.check_still_working()

    def test_an_address_longer_than_the_browser_keeps(self):
        # Chromium and WebKit keep an address of 3 MB; Firefox refuses one over 1 MB to
        # the script that sets it. The page answers one it is given, and goes on.
        browser = self.browser
        self.clear_refusal("replay")
        taken = browser.execute_script("""
            try { location.hash = "#seed=" + "7".repeat(3 << 20); } catch { return false; }
            return true;""")
        if taken:
            self.refused("replay-start", "too-long")
        self.assertEqual(browser.execute_script("return tessavroErrors"), [], "uncaught errors")
        self.check_still_working()

    def test_the_longest_text_a_field_takes(self):
        browser = self.browser
        start = "0" * (LONGEST - 10) + "1000000000"
        click(browser, "replay-by-time")
        browser.execute_script(PASTE_JS, "replay-start", start, 1)
        put(browser, {"replay-draws": "2"})
        click(browser, "replay-go")
        expected = tool_replay("time", "1000000000", 2, self.zone)
        self.assertEqual(settle(lambda: state(browser)["replay"], expected), expected, f"{LONGEST} characters")

    def check_still_working(self):
        """A replay, a search and a pick's odds, each taken from the address or its form."""
        browser = self.browser
        browser.execute_script("location.hash = arguments[0]", address(seed="12345", draws="2"))
        expected = tool_replay("seed", "12345", 2, self.zone)
        self.assertEqual(settle(lambda: state(browser)["replay"], expected), expected, "a replay after")
        browser.execute_script("location.hash = arguments[0]", address(find=PICK, **{"from": DAY[0]}, to=DAY[1]))
        self.assertEqual(wait_search(browser)["find"]["rows"], tool_find(PICK, *DAY, 1, self.zone), "a search after")
        put(browser, {"odds-pick": "1 2 3 4 5"})
        click(browser, "odds-pick-go")
        expected = csv_ratios()[(1, 2, 3, 4, 5)]
        self.assertEqual(settle(lambda: state(browser)["pickRatios"][0], expected), expected, "a pick's odds after")
        self.assertEqual(browser.execute_script("return tessavroErrors"), [], "uncaught errors")


class Japanese(PageTest):
    """Full-width digits, spaces, commas, colons, signs and letters, as a Japanese input
    method types them, and the Japanese comma between numbers."""
    zone = HOME_ZONE

    def setUp(self):
        self.browser = opened(self.zone)

    def test_every_form_reads_full_width_input(self):
        browser = self.browser
        year = ("２０２６－０１－０１Ｔ００：００：００Ｚ", "２０２６－１２－３１　２３：５９：５９ｚ")
        cases = [
            ("a time with its offset", "replay", {"by": "time", "start": "２００１－０９－０９Ｔ１０：４６：４０＋０９：００",
                                                  "draws": "５"}, {"time": DEMO_TIME, "draws": "5"}),
            ("a date and time as Japanese writes it", "replay",
             {"by": "time", "start": "２００１年９月９日（日）　１０時４６分４０秒", "draws": "３"},
             {"time": "2001年9月9日(日) 10時46分40秒", "draws": "3"}),
            ("a seed in hex", "replay", {"by": "seed", "start": "　０ｘ３Ｂ９ＡＣＡ００", "draws": "２"},
             {"seed": "0x3B9ACA00", "draws": "2"}),
            ("a pick with Japanese commas", "find", {"pick": "１、２、３、４、５", "from": year[0], "to": year[1],
                                                     "draws": "１"},
             {"find": "1,2,3,4,5", "from": "2026-01-01T00:00:00Z", "to": "2026-12-31 23:59:59z", "draws": "1"}),
            ("a pick with full-width spaces and commas", "find",
             {"pick": "１９　１１，９ ８、３", "from": "２００１－０９－０９Ｔ００：００：００＋００：００", "to": DAY[1],
              "draws": "２"},
             {"find": "19 11,9 8,3", "from": "2001-09-09T00:00:00+00:00", "to": DAY[1], "draws": "2"}),
            ("times as a phone writes them", "find",
             {"pick": "３ ８ ９ １１ １９", "from": "２００１／９／９　０：００", "to": "２００１年９月１０日　９時", "draws": "１"},
             {"find": "3 8 9 11 19", "from": "2001/9/9 0:00", "to": "2001年9月10日 9時", "draws": "1"}),
        ]
        for what, form, typed, read in cases:
            with self.subTest(what):
                if form == "replay":
                    click(browser, f"replay-by-{typed['by']}")
                # What an input method types is typed; a field of plain ASCII is only set.
                for name, value in typed.items():
                    if name == "by":
                        continue
                    if value.isascii():
                        put(browser, {f"{form}-{name}": value})
                    else:
                        fill(browser, f"{form}-{name}", value)
                old = state(browser)["hash"]
                click(browser, FORMS[form][1])
                hash_ = wait_state(browser, lambda s: s["hash"] != old, "the address to change", 5)["hash"]
                self.assertEqual(read_address(hash_), read, "the address: the text as read")
                if form == "replay":
                    kind = "seed" if "seed" in read else "time"
                    expected = tool_replay(kind, read[kind], int(read["draws"]), self.zone)
                    self.assertEqual(shown_replay(browser)["replay"], expected, what)
                else:
                    expected = tool_find(read["find"], read["from"], read["to"], int(read["draws"]), self.zone)
                    self.assertEqual(wait_search(browser)["find"]["rows"], expected[:25], what)
        fill(browser, "odds-pick", "１９　１１，９ ８、３")
        click(browser, "odds-pick-go")
        expected = csv_ratios()[(3, 8, 9, 11, 19)]
        self.assertEqual(settle(lambda: state(browser)["pickRatios"][0], expected), expected, "a pick's odds")

    def test_the_grid_lights_the_numbers_read(self):
        browser = self.browser
        lit = "return [...document.querySelectorAll('#find-grid [aria-pressed=true]')].map((b) => +b.dataset.number)"
        cases = [
            ("１ ２ ３", [1, 2, 3]),
            ("３、８、９、１１、１９", [3, 8, 9, 11, 19]),
            ("1,2　3，４", [1, 2, 3, 4]),
            ("　０３　３１　", [3, 31]),
            ("１２３", [12]),  # 123 is no number of the grid: it shows what it last could read
            ("3 8 x", [3, 8]),
        ]
        for typed, numbers in cases:
            with self.subTest(typed=typed):
                fill(browser, "find-pick", typed)
                self.assertEqual(settle(lambda: browser.execute_script(lit), numbers), numbers)

    def test_number_fields_ask_for_the_number_keyboard(self):
        modes = self.browser.execute_script(
            "return ['replay-draws', 'find-draws'].map((id) => document.getElementById(id).inputMode)")
        self.assertEqual(modes, ["numeric", "numeric"])


# The crossings into the module and out of it with megabytes, through the page's own
# object for it: each makes the module's memory grow within the call that makes room for
# it. The fields refuse such texts before they come here.
CROSSING_JS = """
const mega = 16 << 20;
try {
  return %s;
} catch (error) {
  return {threw: String(error)};
}
"""
# A million starts, 4099 seconds apart, as the CSV's lines: their count, and every 49999th.
FOUND_LINES_JS = """(() => {
  const starts = new Float64Array(2 << 20);
  for (let i = 0; i < starts.length / 2; i++) {
    starts[2 * i] = i * 4099;
    starts[2 * i + 1] = i % 7;
  }
  const lines = wasm.foundLines(starts).split("\\r\\n");
  return {count: lines.length, sample: lines.filter((_, i) => i % 49999 === 0)};
})()"""
# The CSV of a search, as the page saves it: its count of lines, and every 997th.
CSV_SAMPLE_JS = """
const lines = window.tessavroCsv.split("\\r\\n");
return {count: lines.length, sample: lines.filter((_, i) => i % 997 === 1)};
"""


class Memory(PageTest):
    zone = HOME_ZONE

    def setUp(self):
        self.browser = opened(self.zone)

    def test_megabytes_cross_into_the_module_and_out(self):
        # The search as the module reads it, for its workers: the pick as a set, bit n for n.
        search = {"wanted": sum(1 << int(n) for n in PICK.split()), "from": 1000000000, "to": 1000086400, "draws": 1}
        replay = {"seed": 1000000000, "picks": [[int(n) for n in pick.split()] for _, pick in
                                                tool_replay("seed", "1000000000", 2, self.zone)["picks"]]}
        cases = [
            ("a replay", 'wasm.replay("0".repeat(mega) + "1000000000", "2", false)',
             lambda got: {"seed": got.get("seed"), "picks": got.get("picks")}, replay),
            ("a search", 'wasm.find(" ".repeat(mega) + "3 8 9 11 19", "0".repeat(mega) + "1000000000", '
                         '"1000086400", "1")', lambda got: got, search),
            ("the numbers of a pick", 'wasm.numbers(",".repeat(mega) + "3 8")', lambda got: got, {"numbers": [3, 8]}),
            ("a pick's odds", 'wasm.pickOdds("independent", "3 8 9 11 19" + " ".repeat(mega))',
             lambda got: got.get("ratio"), csv_ratios()[(3, 8, 9, 11, 19)]),
            ("a million starts' lines", FOUND_LINES_JS, lambda got: got.get("count"), (1 << 20) + 1),
        ]
        for what, call, read, expected in cases:
            with self.subTest(what):
                got = self.browser.execute_script(CROSSING_JS % call)
                self.assertEqual(read(got), expected, f"{what}: {str(got)[:200]}")
                for line in got.get("sample", []):
                    second, utc, local, press = line.split(",")
                    shown = tool_replay("time", second, 1, self.zone)
                    self.assertEqual([utc, local, int(press)], [shown["utc"], shown["local"], int(second) // 4099 % 7],
                                     line)

    def test_a_csv_after_a_search_with_many_starts(self):
        # Twenty picks of every start over the whole clock: half a million starts.
        browser = self.browser
        expected = tool_find(PICK, *WHOLE_CLOCK, 20, self.zone)
        search(browser, PICK, *WHOLE_CLOCK, 20)
        self.assertEqual(wait_search(browser, 60)["find"]["count"], str(len(expected)))
        browser.execute_script(CSV_JS)
        wait(lambda: browser.execute_script("return window.tessavroCsv !== null"), "the CSV's text", 20)
        saved = browser.execute_script(CSV_SAMPLE_JS)
        self.assertEqual(saved["count"], len(expected) + 2, "the CSV's lines, with its header and the end")
        for index, line in enumerate(saved["sample"]):
            _, utc, local, press = line.split(",")
            self.assertEqual([f"{utc} {local}", press], expected[997 * index], line)
