"""What the page's tests share: the native tessavro-picks as the oracle, run in the time
zone of the page it is compared with; the browsers of the run; opening addresses, filling
forms and reading what the page shows; bounded waits; and the times and zones used by
several test files. run.py sets it up with configure()."""
import calendar
import collections
import contextlib
import csv
import functools
import http.server
import io
import itertools
import os
import pathlib
import re
import subprocess
import sys
import threading
import time
import urllib.parse
import zlib

from selenium.common.exceptions import ElementNotInteractableException
from selenium.webdriver.common.by import By

import engines

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import first_difference  # noqa: E402

PAGE = PICKS = PAGE_URL = AXE = SCREENSHOTS = None
SERVED_PATHS = None  # while the page is served over HTTP, the paths the browsers asked for
ENGINE = None  # the class of engines.py that the run's browsers are of
LOAD_SECONDS = 20  # the machine is shared: a page load has taken seconds under load

WHOLE_CLOCK = ("1970-01-01T00:00:00Z", "2106-02-07T06:28:15Z")
DAY = ("2001-09-09T00:00:00Z", "2001-09-10T00:00:00Z")
DEMO_TIME = "2001-09-09T10:46:40+09:00"
HOME_ZONE = "Asia/Tokyo"       # the player's own; where no test needs another
SHARED_ZONE = "Europe/Berlin"  # the refusals, the search, and the clocks' changes


def configure(engine, page, picks, axe, screenshots, scratch):
    global PAGE, PICKS, PAGE_URL, AXE, SCREENSHOTS, ENGINE
    PAGE, PICKS, AXE, SCREENSHOTS, ENGINE = page, picks, axe, screenshots, engine
    PAGE_URL = pathlib.Path(page).resolve().as_uri()
    BROWSERS.engine, BROWSERS.scratch = engine, scratch


def home_files():
    """The files beside the page that a server of it hands out for a phone's home screen:
    its manifest, service worker and icons, named after it."""
    stem = os.path.splitext(os.path.basename(PAGE))[0]
    return [stem + ".webmanifest", stem + "-sw.js", stem + "-192.png", stem + "-512.png"]


SERVED_TYPES = {".html": "text/html; charset=utf-8", ".webmanifest": "application/manifest+json",
                ".js": "text/javascript", ".png": "image/png"}


class Server:
    """What served() serves: files, each path's bytes and type; asked, the paths the
    browsers asked for; and refusing, which, set, refuses everything, as a server gone."""

    def __init__(self, files):
        self.files, self.asked, self.refusing = files, [], False


@contextlib.contextmanager
def served():
    """Serves the page and its home files, and nothing else, from 127.0.0.1 on a port of
    its own (an origin no browser has met) for the block's length, and yields its Server:
    PAGE_URL is its address meanwhile, and SERVED_PATHS what was asked."""
    global PAGE_URL, SERVED_PATHS
    files = {}
    for name in [os.path.basename(PAGE)] + home_files():
        with open(os.path.join(os.path.dirname(PAGE), name), "rb") as served_file:
            files["/" + name] = (served_file.read(), SERVED_TYPES[os.path.splitext(name)[1]])
    server = Server(files)

    class Page(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            server.asked.append(self.path)
            if server.refusing or self.path not in server.files:
                self.send_error(503 if server.refusing else 404)
                return
            body, kind = server.files[self.path]
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    http_server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Page)
    thread = threading.Thread(target=http_server.serve_forever, daemon=True)
    thread.start()
    opened, opened_paths = PAGE_URL, SERVED_PATHS
    PAGE_URL, SERVED_PATHS = f"http://127.0.0.1:{http_server.server_port}/{os.path.basename(PAGE)}", server.asked
    try:
        yield server
    finally:
        PAGE_URL, SERVED_PATHS = opened, opened_paths
        http_server.shutdown()
        http_server.server_close()
        thread.join(10)


# --- the oracle --------------------------------------------------------------------------

@functools.lru_cache(maxsize=None)
def tool(*args, zone):
    """What the tool says, kept for the run: the count of every generator state that the
    odds are held to takes seconds of both cores, and the tests served ask for it again."""
    return subprocess.run([PICKS, *args], env=dict(os.environ, TZ=zone), capture_output=True, text=True,
                          timeout=120)


def tool_ok(*args, zone="UTC"):
    result = tool(*args, zone=zone)
    if result.returncode != 0:
        raise AssertionError(f"tessavro-picks {args} in {zone}: status {result.returncode}: {result.stderr}")
    return result.stdout


def tool_replay(kind, start, draws, zone):
    """What the page should show for a start: seed, UTC, local form and picks, or the refusal."""
    result = tool(f"--{kind}", start, "--draws", str(draws), "--verbose", zone=zone)
    if result.returncode == 2:
        return {"reason": tool_reason(result.stderr)}
    if result.returncode != 0:
        raise AssertionError(f"tessavro-picks --{kind} {start}: {result.stderr}")
    if kind == "seed":
        seed = re.match(r"tessavro-picks: seed (\d+) ", result.stderr).group(1)
        utc = local = ""
    else:
        utc, local, seed = re.match(r"tessavro-picks: start (\S+) \((\S+)\), \d+ seconds since 1970, seed (\d+) ",
                                    result.stderr).groups()
    picks = [[str(press), line] for press, line in enumerate(result.stdout.splitlines())]
    return {"seed": seed, "utc": utc, "local": local, "picks": picks}


def tool_reason(stderr):
    """The reason of a refusal: the line without the tool's name, and the option and its
    value where it quotes them."""
    match = re.fullmatch(r"tessavro-picks: (?:--[a-z]+ '[^']*': )?(.*) \(try --help\)\n", stderr)
    if not match:
        raise AssertionError(f"not a refusal: {stderr!r}")
    return match.group(1)


def tool_refusal(*args, zone):
    result = tool(*args, zone=zone)
    if result.returncode != 2:
        raise AssertionError(f"tessavro-picks {args} was not refused: {result.stdout}{result.stderr}")
    return tool_reason(result.stderr)


def tool_find(pick, start, end, draws, zone):
    """The tool's lines as [line without the press, press]; without --draws when draws is 1."""
    args = ["--find", pick, "--from", start, "--to", end] + (["--draws", str(draws)] if draws != 1 else [])
    rows = []
    for line in tool_ok(*args, zone=zone).splitlines():
        match = re.fullmatch(r"(\S+ \S+)(?: press (\d+))?", line)
        rows.append([match.group(1), match.group(2) or "0"])
    return rows


# A time as the page writes it for a reader, in each language: a date with its weekday,
# and the time of day, read from a clock face the module wrote.
READING = {
    "ja": re.compile(r"(\d{4})年(\d{1,2})月(\d{1,2})日\((.)\) (\d{1,2}):(\d\d):(\d\d)"),
    "en": re.compile(r"([A-Z][a-z]{2}), ([A-Z][a-z]{2}) (\d{1,2}), (\d{4}) (\d\d):(\d\d):(\d\d)"),
}
WEEKDAYS = {"ja": "月火水木金土日", "en": ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]}
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]


def readings(text, lang):
    """The times a text holds as the page writes them, each as the clock face it shows
    (YYYY-MM-DDTHH:MM:SS), in order; a weekday that is not its date's fails."""
    faces = []
    for match in READING[lang].finditer(text):
        if lang == "ja":
            year, month, day, weekday, hour, minute, second = match.groups()
        else:
            weekday, month, day, year, hour, minute, second = match.groups()
            month = MONTHS.index(month) + 1
        face = f"{int(year):04}-{int(month):02}-{int(day):02}T{int(hour):02}:{minute}:{second}"
        real = WEEKDAYS[lang][calendar.weekday(int(year), int(month), int(day))]
        if weekday != real:
            raise AssertionError(f"{match.group(0)!r} gives the weekday {weekday}, not {real}")
        faces.append(face)
    return faces


def latin_words(text):
    """Words of three Latin letters or more, but for UTC and hex numbers."""
    return [w for w in re.findall(r"[A-Za-z]{3,}", re.sub(r"0x[0-9A-Fa-f]+", "", text)) if w != "UTC"]


def missing_figures(report, expected):
    """The figures of the expected odds report that the one shown lacks, whatever its
    language: a Japanese report holds each of the tool's, if not in the same order."""
    figures = re.compile(r"[-+]?\d+(?:[.,/^]\d+)*")
    return sorted((collections.Counter(figures.findall(expected)) - collections.Counter(figures.findall(report)))
                  .elements())


def csv_ratios(*args):
    """The ratio to uniform of every pick, by its sorted numbers, from --odds --csv."""
    reader = csv.reader(io.StringIO(tool_ok("--odds", *args, "--csv")))
    header = next(reader)
    assert header[:5] == ["n1", "n2", "n3", "n4", "n5"] and header[-1] == "ratio", header
    return {tuple(sorted(int(n) for n in row[:5])): row[-1] for row in reader}


# --- the browsers ------------------------------------------------------------------------

class Browsers:
    """The run's browsers, started on first use and kept for the tests after. Where the
    engine overrides the time zone, one browser a language, started in HOME_ZONE, serves
    every zone; elsewhere, and for a test that asks for TZ itself, one a zone."""

    def __init__(self):
        self.engine = self.scratch = None
        self.open, self.starting, self.failed = {}, {}, {}
        self.queue, self.untaken = [], set()
        self.lock = threading.Lock()
        self.count = itertools.count(1)

    def key(self, zone, lang, by_tz, clock_shift=None, text=1, dark=False):
        if self.engine.overrides_time_zone and not by_tz:
            return (HOME_ZONE, lang, "override", clock_shift, text, dark)
        return (zone, lang, "TZ", clock_shift, text, dark)

    def get(self, zone, lang="ja", by_tz=False, clock_shift=None, text=1, dark=False):
        """A browser showing pages in zone, preferring lang; with by_tz, one started with
        TZ=zone, its time zone never overridden; with clock_shift, one whose wall clock is
        so many seconds from the real one; with text and dark, as engines.Browser.start."""
        key = self.key(zone, lang, by_tz, clock_shift, text, dark)
        with self.lock:
            if key in self.queue:
                self.queue.remove(key)
            thread = self.starting.get(key)
        if thread:
            join(thread)
        with self.lock:
            self.untaken.discard(key)
            if key in self.failed:
                raise AssertionError(f"{self.engine.name} did not start in {zone}, {lang}: {self.failed.pop(key)}")
        if key not in self.open:
            self.start(key)
        self.warm_next()
        browser = self.open[key]
        if key[2] == "override":
            browser.set_time_zone(None if zone == browser.zone else zone)
        return browser

    def warm(self, wanted):
        """Starts the browsers for these (zone, lang) in the background, one at a time and
        at most one ahead of those taken, since a start takes seconds."""
        with self.lock:
            keys = dict.fromkeys(self.key(zone, lang, False) for zone, lang in wanted)
            self.queue = [key for key in keys if key not in self.open]
        self.warm_next()

    def warm_next(self):
        with self.lock:
            if self.starting or self.untaken or not self.queue:
                return
            key = self.queue.pop(0)
            self.untaken.add(key)
            self.starting[key] = threading.Thread(target=self.start, args=(key, True), daemon=True)
            self.starting[key].start()

    def start(self, key, background=False):
        zone, lang, _, clock_shift, text, dark = key
        folder = os.path.join(self.scratch, str(next(self.count)))
        try:
            self.open[key] = self.engine.start(zone, lang, folder, clock_shift, text, dark)
        except Exception as error:
            if not background:
                raise
            self.failed[key] = repr(error)
        finally:
            with self.lock:
                self.starting.pop(key, None)

    def close(self, zone, lang="ja", by_tz=False, clock_shift=None, text=1, dark=False):
        """Quits the browser that shows zone, however many zones it serves."""
        key = self.key(zone, lang, by_tz, clock_shift, text, dark)
        thread = self.starting.get(key)
        if thread:
            join(thread)
        browser = self.open.pop(key, None)
        if browser:
            browser.quit()

    def release(self, zone, lang="ja"):
        """Quits the browser for zone if it serves that zone alone."""
        if self.key(zone, lang, False)[2] == "TZ":
            self.close(zone, lang)

    def close_all(self):
        with self.lock:
            self.queue = []
            threads = list(self.starting.values())
        for thread in threads:
            join(thread)
        errors = []
        while self.open:
            try:
                self.open.popitem()[1].quit()
            except Exception as error:  # the others are quit all the same
                errors.append(error)
        if errors:
            raise errors[0]


def join(thread):
    """Waits for a browser's start in the background, which is bounded itself."""
    thread.join(3 * engines.START_SECONDS)
    if thread.is_alive():
        raise AssertionError(f"a browser's start took over {3 * engines.START_SECONDS} s")


BROWSERS = Browsers()


class PageTest(first_difference.TestCase):
    def needs(self, capability):
        """Skips the test, or the subtest it is in, where the engine lacks capability."""
        if not getattr(ENGINE, capability):
            self.skipTest(f"{ENGINE.name}: {ENGINE.lacks[capability]}")


# --- the browser's processes -------------------------------------------------------------------

def processes(root):
    """Process root and all its descendants: {pid: processor seconds used so far}."""
    children, used = {}, {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue  # gone meanwhile
        children.setdefault(int(fields[1]), []).append(int(pid))
        used[int(pid)] = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    tree, todo = {}, [root]
    while todo:
        pid = todo.pop()
        tree[pid] = used.get(pid, 0)
        todo += children.get(pid, [])
    return tree


def cpu_seconds(root):
    """The processor time used so far by process root and its descendants."""
    return sum(processes(root).values())


def set_affinity(root, cores):
    """Runs every thread of process root and its descendants on cores only, as the
    threads and processes they start will."""
    for pid in processes(root):
        try:
            threads = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for thread in threads:
            try:
                os.sched_setaffinity(int(thread), cores)
            except OSError:
                pass  # ended meanwhile


@contextlib.contextmanager
def pinned(browser, count):
    """The browser's processes on `count` of the cores this process may use, for the
    block's length; then on all of those again. Yields the cores."""
    own = sorted(os.sched_getaffinity(0))
    cores = set(own[:count])
    for _ in range(2):  # and the threads started while the first pass ran
        set_affinity(browser.pid, cores)
    try:
        yield cores
    finally:
        set_affinity(browser.pid, set(own))


# --- waits -----------------------------------------------------------------------------------

def wait(check, what, timeout=LOAD_SECONDS):
    """Polls check() until it returns something true; fails naming what was awaited."""
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"waited {timeout} s for {what}")
        time.sleep(0.05)


def settle(read, expected, timeout=5):
    """read() once it gives expected, or when the time is up, for an assertion to compare."""
    try:
        wait(lambda: read() == expected, "", timeout)
    except AssertionError:
        pass
    return read()


def resize(browser, width, height, scale=1):
    """A window width × height CSS pixels in size; at scale 2, as a window twice as wide
    zoomed to 200 %. Returns the CSS width and pixel ratio the page sees, once they are
    those asked for, or after 5 s: a busy browser takes a moment to resize."""
    browser.set_viewport(width, height, scale)
    return settle(lambda: browser.execute_script("return [innerWidth, devicePixelRatio]"), [width, scale])


def at_width(test, browser, width, height=900):
    """Gives the window width CSS px."""
    test.assertEqual(resize(browser, width, height)[0], width, "the window's CSS width")


# --- addresses ---------------------------------------------------------------------------------

def open_page(browser, hash_=""):
    """Opens the page afresh (not as a change of the fragment of the page shown)."""
    browser.get("about:blank")
    browser.get(PAGE_URL + hash_)


def opened(zone):
    """The browser for zone, with the page opened afresh and loaded."""
    browser = BROWSERS.get(zone)
    open_page(browser)
    loaded(browser)
    return browser


def address(**fields):
    """An address as a browser would write it: '+' and spaces escaped, ':' kept."""
    return "#" + "&".join(f"{key}={urllib.parse.quote(value, safe=':')}" for key, value in fields.items())


def read_address(hash_):
    fields = {}
    for field in hash_.lstrip("#").split("&"):
        key, _, value = field.partition("=")
        fields[key] = urllib.parse.unquote(value)
    return fields


def show_address(browser, hash_):
    """Shows an address in the page already open, as a link in it would. The replay's
    result is blanked first, so that one still shown cannot pass for the new one."""
    browser.execute_script("""
        for (const id of ["replay-seed", "replay-time", "replay-error", "replay-picks"]) {
          const element = document.getElementById(id);
          if (element) element.replaceChildren();
        }
        location.hash = arguments[0];""", hash_)


# --- forms --------------------------------------------------------------------------------------

def fill(browser, id_, text):
    """Types text into a field by keystroke, for a test whose subject is the typing."""
    element = browser.find_element(By.ID, id_)
    element.clear()
    if text:
        element.send_keys(text)


# Sets fields as a paste or a phone's autofill does, with the events the page reads a
# field by. A field no one could type in is refused, as typing would be.
PUT_JS = """
for (const [id, text] of Object.entries(arguments[0])) {
  const e = document.getElementById(id);
  if (!(e instanceof HTMLInputElement || e instanceof HTMLTextAreaElement) || e.disabled || e.readOnly ||
      !e.getClientRects().length) return id;
  e.value = text;
  e.dispatchEvent(new Event("input", {bubbles: true}));
  e.dispatchEvent(new Event("change", {bubbles: true}));
}
return null;
"""


def put(browser, fields):
    """Sets each field of fields (id: text) by script, in one call: for the fields that
    are not a test's subject, where typing them by keystroke would only take time."""
    refused = browser.execute_script(PUT_JS, fields)
    if refused:
        raise AssertionError(f"#{refused} is no field a player could type in")


def click(browser, id_):
    element = browser.find_element(By.ID, id_)
    try:
        element.click()
    except ElementNotInteractableException:
        # A styled radio may be drawn by its label instead of itself.
        browser.find_element(By.CSS_SELECTOR, f"label[for='{id_}']").click()


def search(browser, pick, start, end, draws):
    """Starts a search. The state of the last is blanked first: the page takes the new
    one a moment after the click, when the address changes, and until then the last
    one's "done" could pass for its end."""
    put(browser, {"find-pick": pick, "find-from": start, "find-to": end, "find-draws": str(draws)})
    browser.execute_script("document.getElementById('find-status').dataset.state = ''")
    click(browser, "find-go")


# --- what the page shows -------------------------------------------------------------------

STATE_JS = """
const text = (id) => { const e = document.getElementById(id); return e ? e.textContent.trim() : null; };
const rows = (selector, ...names) =>
  [...document.querySelectorAll(selector)].map((e) => names.map((name) => e.getAttribute(name)));
const bar = (id) => { const e = document.getElementById(id); return e ? [e.value, e.max] : null; };
const link = document.getElementById("find-csv");
const result = document.getElementById("odds-pick-result");
// A time the page shows: the module's UTC and local ISO forms it is written from.
const reading = (id) => { const e = document.querySelector(`#${id} .reading`); return e ? e.dataset : {}; };
return {
  replay: {seed: text("replay-seed"), utc: reading("replay-time").utc || "", local: reading("replay-time").local || "",
           picks: rows("#replay-picks [data-pick]", "data-press", "data-pick")},
  replayError: text("replay-error"),
  // A found start as the tool lists it: its UTC and local times, and the press.
  find: {count: (document.getElementById("find-count") || {dataset: {}}).dataset.count,
         rows: [...document.querySelectorAll("#find-results li")].map((e) =>
           [e.dataset.utc && e.dataset.local ? e.dataset.utc + " " + e.dataset.local : null, e.dataset.press])},
  findState: (document.getElementById("find-status") || {dataset: {}}).dataset.state,
  findProgress: bar("find-progress"),
  findError: text("find-error"),
  csv: link && link.getClientRects().length > 0 ? [link.getAttribute("href"), link.hasAttribute("download")] : null,
  pickRatios: result ? [result.getAttribute("data-independent-ratio"), result.getAttribute("data-generator-ratio")]
    : null,
  oddsError: text("odds-error"),
  independentReport: (document.getElementById("odds-independent-report") || {}).textContent,
  generatorReport: (document.getElementById("odds-generator-report") || {}).textContent,
  oddsProgress: bar("odds-progress"),
  chart: rows("#odds-chart rect[data-number]", "data-number", "data-excess"),
  lang: document.documentElement.getAttribute("lang"),
  zone: text("zone"),
  hash: location.hash,
};
"""

REFUSED_JS = """
// The refusal shown: its kind, its words, and the words the English page gives it.
const e = document.getElementById(arguments[0]);
const english = e && texts.en.refusals[e.dataset.refused];
return e && e.dataset.refused ? [e.dataset.refused, e.textContent, english ? english(e.answer) : null] : null;
"""

MARK_JS = """
// How the page marks the field a refusal names: the answer's field and keys, the field's
// aria-invalid, whether its aria-describedby names the error, and the focus.
const [error, field] = [document.getElementById(arguments[0]), document.getElementById(arguments[1])];
const answer = error.answer || {};
return {field: answer.field === undefined ? null : answer.field, keys: Object.keys(answer).sort(),
        invalid: field.getAttribute("aria-invalid"),
        describedByError: (field.getAttribute("aria-describedby") || "").split(/\\s+/).includes(error.id),
        focus: document.activeElement ? document.activeElement.id : null,
        invalidInForm: [...document.querySelectorAll("[aria-invalid=true]")]
          .filter((e) => e.id.startsWith(arguments[2] + "-")).map((e) => e.id)};
"""


# Presses the CSV link as a player would, but keeps the browser from saving the file,
# and reads what it would have saved from the file made for it (the page's policy lets
# nothing fetch it). The text comes a moment later, in window.tessavroCsv.
CSV_JS = """
const link = document.getElementById("find-csv");
const make = URL.createObjectURL;
const keep = (event) => event.preventDefault();
window.tessavroCsv = null;
URL.createObjectURL = (blob) => { blob.text().then((text) => { window.tessavroCsv = text; }); return make(blob); };
link.addEventListener("click", keep);
try {
  link.click();
} finally {
  link.removeEventListener("click", keep);
  URL.createObjectURL = make;
}
return link.href;
"""


def state(browser):
    return browser.execute_script(STATE_JS)


def wait_state(browser, ok, what, timeout=LOAD_SECONDS):
    """Waits until ok(state) holds; returns that state."""
    def check():
        shown = state(browser)
        return shown if ok(shown) else None
    return wait(check, what, timeout)


def loaded(browser):
    return wait_state(browser, lambda s: s["independentReport"], "the page to load")


def shown_replay(browser):
    """Waits for a replay result or a refusal."""
    return wait_state(browser, lambda s: s["replay"]["picks"] or s["replayError"], "a replay result or a refusal")


def wait_search(browser, timeout=LOAD_SECONDS):
    return wait_state(browser, lambda s: s["findState"] == "done", "the search to end", timeout)


def press_picker(browser, times):
    """Presses the picker's button so many times, each once its pick is listed."""
    shown = "return document.querySelectorAll('#picker-history li').length"
    for _ in range(times):
        count = browser.execute_script(shown)
        click(browser, "picker-change")
        wait(lambda: browser.execute_script(shown) == count + 1, "the next pick", 5)


def views(browser):
    """Opens each of the page's views in turn, as a player comes to see it, and yields its
    name once it shows: for the checks that hold in every view."""
    open_page(browser)
    loaded(browser)
    press_picker(browser, 3)
    yield "the picker, three presses on"
    open_page(browser, address(time=DEMO_TIME, draws="5"))
    shown_replay(browser)
    yield "a replay"
    open_page(browser, address(find="3 8 9 11 19", **{"from": DAY[0], "to": DAY[1]}, draws="3"))
    wait_search(browser)
    yield "a search's result"
    open_page(browser, address(find="3 8 9 11 19", **{"from": DAY[1], "to": DAY[0]}))
    wait_state(browser, lambda s: s["findError"], "the refusal")
    open_page(browser, address(time="1969-12-31T23:59:59Z"))
    wait_state(browser, lambda s: s["replayError"], "the refusal")
    yield "two refusals that name times"
    open_page(browser, "#odds")
    loaded(browser)
    put(browser, {"odds-pick": "3 8 9 11 19"})
    click(browser, "odds-pick-go")
    wait_state(browser, lambda s: s["pickRatios"] and s["pickRatios"][0], "the pick's ratio", 5)
    browser.execute_script("""for (const d of document.querySelectorAll("details")) d.open = true;
        document.getElementById("odds-chart").dispatchEvent(new KeyboardEvent("keydown", {key: "End"}));""")
    yield "the odds, with a pick's chance, a bar chosen and the reports open"


# --- printing -----------------------------------------------------------------------------

PDF_OBJECT = re.compile(rb"\d+\s+\d+\s+obj\b(.*?)\bendobj", re.S)
PDF_STREAM = re.compile(rb"\bstream\r?\n")
PDF_PAGE = re.compile(rb"/Type\s*/Page(?![\w#])")  # not /Pages, the tree that holds them


def pdf_pages(pdf):
    """How many pages a PDF has: its page objects, written out, or in the compressed
    object streams Firefox writes them into."""
    count = 0
    for body in PDF_OBJECT.findall(pdf):
        stream = PDF_STREAM.search(body)
        head = body[:stream.start()] if stream else body
        count += len(PDF_PAGE.findall(head))
        if stream and re.search(rb"/Type\s*/ObjStm\b", head):
            count += len(PDF_PAGE.findall(zlib.decompressobj().decompress(body[stream.end():])))
    if not count:
        raise AssertionError(f"no page found in a PDF of {len(pdf)} bytes")
    return count
