"""Drives the players' page (tessavro-picks.html) in a browser and checks what it shows
against the native tessavro-picks, run in the same time zone as the browser.

    TESSAVRO_PAGE=.../tessavro-picks.html TESSAVRO_PICKS=.../tessavro-picks \
    TESSAVRO_ENGINE=chromium|firefox|webkitgtk test_page.py [Class ...]

The same tests run in each engine: headless Chromium by chromedriver, headless Firefox
over WebDriver BiDi (bidi.py), WebKitGTK's MiniBrowser by WebKitWebDriver on the X
display in DISPLAY, with its locales from TESSAVRO_LOCPATH. One browser per time zone
and language, kept while the tests that share it run.
TESSAVRO_SCREENSHOTS names a folder for a Japanese and an English screenshot.
TESSAVRO_AXE names axe.min.js, for the access audits.
TESSAVRO_COUNTS names a file to receive "passed failed" for tests/page/run.sh."""
import csv
import io
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

from selenium import webdriver
from selenium.common.exceptions import ElementNotInteractableException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.webkitgtk.service import Service as WebKitService

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import first_difference  # noqa: E402
import bidi  # noqa: E402

PAGE = os.environ.get("TESSAVRO_PAGE", "")
PICKS = os.environ.get("TESSAVRO_PICKS", "")
PAGE_URL = pathlib.Path(PAGE).resolve().as_uri() if PAGE else ""
ENGINE = os.environ.get("TESSAVRO_ENGINE", "chromium")
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
LOAD_SECONDS = 20  # the machine is shared: a page load has taken seconds under load
CHROME_FLAGS = ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--window-size=1280,1400"]
WHOLE_CLOCK = ("1970-01-01T00:00:00Z", "2106-02-07T06:28:15Z")
DAY = ("2001-09-09T00:00:00Z", "2001-09-10T00:00:00Z")
DEMO_TIME = "2001-09-09T10:46:40+09:00"


# --- the oracle --------------------------------------------------------------------------

def tool(*args, zone):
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


def csv_ratios(*args):
    """The ratio to uniform of every pick, by its sorted numbers, from --odds --csv."""
    reader = csv.reader(io.StringIO(tool_ok("--odds", *args, "--csv")))
    header = next(reader)
    assert header[:5] == ["n1", "n2", "n3", "n4", "n5"] and header[-1] == "ratio", header
    return {tuple(sorted(int(n) for n in row[:5])): row[-1] for row in reader}


# --- browsers ----------------------------------------------------------------------------

def start_chromium(zone, lang):
    profile = tempfile.mkdtemp(prefix="tessavro-chrome-")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    # --accept-lang sets navigator.languages; --lang does not, headless.
    for flag in CHROME_FLAGS + [f"--user-data-dir={profile}", f"--lang={lang}", f"--accept-lang={lang}"]:
        options.add_argument(flag)
    options.add_experimental_option("prefs", {"intl.accept_languages": lang})
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    service = Service("/usr/bin/chromedriver", env=dict(os.environ, TZ=zone))
    try:
        driver = webdriver.Chrome(service=service, options=options)
    except Exception:
        shutil.rmtree(profile, ignore_errors=True)
        raise
    driver.profile = profile
    return driver


def start_webkitgtk(zone, lang):
    """MiniBrowser takes its language from the locale, which must exist: the tests make
    their own in TESSAVRO_LOCPATH."""
    locale = "ja_JP.UTF-8" if lang.startswith("ja") else "en_US.UTF-8"
    # In a Japanese locale GTK would type through an X input method, and with none on
    # the display the driver's Shift is lost (T as t, : as ;): its own input method keeps it.
    env = dict(os.environ, TZ=zone, LANG=locale, LC_ALL=locale, LOCPATH=os.environ.get("TESSAVRO_LOCPATH", ""),
               GTK_IM_MODULE="gtk-im-context-simple")
    service = WebKitService("/usr/bin/WebKitWebDriver", env=env)
    service.start()
    options = webdriver.WebKitGTKOptions()
    options.binary_location = MINIBROWSER
    options.add_argument("--automation")
    try:
        driver = webdriver.Remote(command_executor=service.service_url, options=options)
    except Exception:
        service.stop()
        raise
    driver.service = service
    driver.set_window_size(1280, 1400)
    return driver


def quit_browser(driver):
    """Ends the browser and what drove it, whatever state it is in."""
    try:
        driver.quit()
    finally:
        if ENGINE == "webkitgtk":
            driver.service.stop()
        if getattr(driver, "profile", None):
            shutil.rmtree(driver.profile, ignore_errors=True)


def browser_pid(driver):
    """The process whose descendants are the browser's."""
    return driver.pid if ENGINE == "firefox" else driver.service.process.pid


def set_viewport(driver, width, height, scale=1):
    """A window width × height CSS pixels in size; at scale 2, as a window twice as wide
    zoomed to 200 %. Returns the CSS width and pixel ratio the page sees, once they are
    those asked for, or after 5 s: a busy browser takes a moment to resize, and a window
    may go no narrower."""
    if ENGINE == "firefox":
        driver.set_viewport(width, height, scale)
    elif ENGINE == "chromium" and scale != 1:
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": False})
    else:
        if ENGINE == "chromium":
            driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        driver.set_window_size(width, height)
    return settle(lambda: driver.execute_script("return [innerWidth, devicePixelRatio]"), [width, scale])


def cpu_seconds(root):
    """The processor time used so far by process root and its descendants."""
    children, used = {}, {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue  # gone meanwhile
        children.setdefault(int(fields[1]), []).append(int(pid))
        used[int(pid)] = int(fields[11]) + int(fields[12])
    total, todo = 0, [root]
    while todo:
        pid = todo.pop()
        total += used.get(pid, 0)
        todo += children.get(pid, [])
    return total / os.sysconf("SC_CLK_TCK")


def cores_busy(driver, seconds):
    """How many cores the browser keeps busy, on average over the next seconds."""
    before = cpu_seconds(browser_pid(driver))
    time.sleep(seconds)
    return (cpu_seconds(browser_pid(driver)) - before) / seconds


def press_keys(driver, keys):
    """Keys pressed with the focus where it is."""
    if ENGINE == "firefox":
        driver.send_keys_to_page(keys)
    else:
        ActionChains(driver).send_keys(keys).perform()


class Browsers:
    """One browser of ENGINE per (time zone, language), started on first use or ahead of
    it, while other tests run, since a start takes seconds."""

    def __init__(self):
        self.open = {}
        self.starting = {}

    def prefetch(self, zone, lang="ja"):
        key = (zone, lang)
        if key not in self.open and key not in self.starting:
            self.starting[key] = threading.Thread(target=self.start, args=key)
            self.starting[key].start()

    def get(self, zone, lang="ja"):
        key = (zone, lang)
        if key in self.starting:
            self.starting.pop(key).join()
        if key not in self.open:
            self.start(zone, lang)
        if self.open[key] is None:
            raise AssertionError(f"{ENGINE} did not start in {zone}, {lang}")
        return self.open[key]

    def start(self, zone, lang):
        key = (zone, lang)
        self.open[key] = None  # stays so if the start fails
        if ENGINE == "firefox":
            driver = bidi.Firefox(zone, lang)
        elif ENGINE == "webkitgtk":
            driver = start_webkitgtk(zone, lang)
        else:
            driver = start_chromium(zone, lang)
        driver.set_script_timeout(10)
        self.open[key] = driver

    def close(self, zone, lang="ja"):
        if (zone, lang) in self.starting:
            self.starting.pop((zone, lang)).join()
        driver = self.open.pop((zone, lang), None)
        if driver:
            quit_browser(driver)

    def close_all(self):
        for zone, lang in list(self.starting) + list(self.open):
            self.close(zone, lang)


BROWSERS = Browsers()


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


def open_page(driver, hash_=""):
    """Opens the page afresh (not as a change of the fragment of the page shown)."""
    driver.get("about:blank")
    driver.get(PAGE_URL + hash_)


def address(**fields):
    """An address as a browser would write it: '+' and spaces escaped, ':' kept."""
    return "#" + "&".join(f"{key}={urllib.parse.quote(value, safe=':')}" for key, value in fields.items())


def read_address(hash_):
    fields = {}
    for field in hash_.lstrip("#").split("&"):
        key, _, value = field.partition("=")
        fields[key] = urllib.parse.unquote(value)
    return fields


def fill(driver, id_, text):
    element = driver.find_element(By.ID, id_)
    element.clear()
    if text:
        element.send_keys(text)


def click(driver, id_):
    element = driver.find_element(By.ID, id_)
    try:
        element.click()
    except ElementNotInteractableException:
        # A styled radio may be drawn by its label instead of itself.
        driver.find_element(By.CSS_SELECTOR, f"label[for='{id_}']").click()


STATE_JS = """
const text = (id) => { const e = document.getElementById(id); return e ? e.textContent.trim() : null; };
const rows = (selector, ...names) =>
  [...document.querySelectorAll(selector)].map((e) => names.map((name) => e.getAttribute(name)));
const bar = (id) => { const e = document.getElementById(id); return e ? [e.value, e.max] : null; };
const link = document.getElementById("find-csv");
const result = document.getElementById("odds-pick-result");
return {
  replay: {seed: text("replay-seed"), utc: text("replay-utc"), local: text("replay-local"),
           picks: rows("#replay-picks [data-pick]", "data-press", "data-pick")},
  replayError: text("replay-error"),
  find: {count: (document.getElementById("find-count") || {dataset: {}}).dataset.count,
         rows: rows("#find-results [data-line]", "data-line", "data-press")},
  findState: (document.getElementById("find-status") || {dataset: {}}).dataset.state,
  findProgress: bar("find-progress"),
  findError: text("find-error"),
  csv: link && link.getClientRects().length > 0 ? [link.getAttribute("href"), link.hasAttribute("download")] : null,
  pickRatios: result ? [result.getAttribute("data-independent-ratio"), result.getAttribute("data-generator-ratio")] : null,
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


def state(driver):
    return driver.execute_script(STATE_JS)


def wait_state(driver, ok, what, timeout=LOAD_SECONDS):
    """Waits until ok(state) holds; returns that state."""
    def check():
        shown = state(driver)
        return shown if ok(shown) else None
    return wait(check, what, timeout)


def settle(read, expected, timeout=5):
    """read() once it gives expected, or when the time is up, for an assertion to compare."""
    try:
        wait(lambda: read() == expected, "", timeout)
    except AssertionError:
        pass
    return read()


def loaded(driver):
    return wait_state(driver, lambda s: s["independentReport"], "the page to load")


def shown_replay(driver):
    """Waits for a replay result or a refusal."""
    return wait_state(driver, lambda s: s["replay"]["picks"] or s["replayError"], "a replay result or a refusal")


def wait_search(driver, timeout=LOAD_SECONDS):
    return wait_state(driver, lambda s: s["findState"] == "done", "the search to end", timeout)


def search(driver, pick, start, end, draws):
    fill(driver, "find-pick", pick)
    fill(driver, "find-from", start)
    fill(driver, "find-to", end)
    fill(driver, "find-draws", str(draws))
    click(driver, "find-go")


# --- the tests -----------------------------------------------------------------------------

# Starts around changes of the clocks, as kind (time or seed) and text, over the clock's
# whole span, to 2106: the browser's rules for a zone must hold as long as the tool's.
# The native tool says what each gives, or why it is refused, in the same zone.
ZONES = {
    "Europe/Berlin": [
        ("time", "2021-03-28T03:00:00"), ("time", "2021-03-28 02:30:00"), ("time", "2021-10-31T02:30:00+01:00"),
        ("time", "2021-10-31T03:00:00"), ("time", "2021-03-28T01:00:00Z"), ("seed", "1000000000"),
        ("time", "2077-07-04T12:00:00"), ("time", "2099-03-29T02:30:00"), ("time", "2099-10-25T02:30:00"),
        ("time", "2106-02-07T06:28:15Z")],
    "America/New_York": [
        ("time", "2021-03-14T03:00:00"), ("time", "2021-11-07T01:30:00"), ("time", "2021-11-07T01:30:00-0500"),
        ("time", "2021-11-07t06:30:00z"), ("seed", "0x3B9ACA00"), ("time", "2077-07-04T12:00:00"),
        ("time", "2105-03-08T02:30:00"), ("time", "2105-11-01T01:30:00"), ("time", "2106-02-07T01:28:15")],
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
    "Australia/Lord_Howe": [
        ("time", "2021-10-03T02:30:00"), ("time", "2021-10-03T02:15:00"), ("time", "2021-04-04T01:45:00"),
        ("time", "2021-04-04T01:45:00+11:00"), ("time", "2021-04-04T01:45:00+10:30"),
        ("time", "1985-03-03T01:30:00"), ("time", "1985-03-03T02:30:00"), ("time", "2090-01-01T12:00:00"),
        ("time", "2090-04-02T01:45:00")],
}
# Some engines name these two by their older names.
OLD_NAMES = {"Asia/Kolkata": "Asia/Calcutta", "Asia/Kathmandu": "Asia/Katmandu"}
SHARED_ZONE = "Europe/Berlin"  # also for the refusals and the search
HOME_ZONE = "Asia/Tokyo"       # for the rest


def reason_texts(reason, zone):
    """The tool names the zone as TZ gives it ("TZ=Europe/Berlin"), the page as the
    browser does ("Europe/Berlin"): either reads right."""
    return {reason.replace(f"TZ={zone}", name) for name in (zone, OLD_NAMES.get(zone, zone))}


def show_address(driver, hash_):
    """Shows an address in the page already open, as a link in it would. The replay's
    result is blanked first, so that one still shown cannot pass for the new one."""
    driver.execute_script("""
        for (const id of ["replay-seed", "replay-utc", "replay-local", "replay-error", "replay-picks"]) {
          const element = document.getElementById(id);
          if (element) element.replaceChildren();
        }
        location.hash = arguments[0];""", hash_)


class Zones(first_difference.TestCase):
    def check_zone(self, zone):
        driver = BROWSERS.get(zone)
        order = sorted(ZONES)  # as unittest runs the methods
        BROWSERS.prefetch(order[order.index(zone) + 1] if zone != order[-1] else HOME_ZONE)
        try:
            open_page(driver, address(seed="0", draws="1"))
            seen = shown_replay(driver)
            name = driver.execute_script("return Intl.DateTimeFormat().resolvedOptions().timeZone")
            self.assertIn(name, (zone, OLD_NAMES.get(zone)), "the browser was not started in the zone")
            self.assertEqual(seen["zone"], name, "#zone")
            for kind, start in ZONES[zone]:
                with self.subTest(zone=zone, kind=kind, start=start):
                    expected = tool_replay(kind, start, 3, zone)
                    show_address(driver, address(**{kind: start, "draws": "3"}))
                    shown = shown_replay(driver)
                    if "reason" in expected:
                        english = driver.execute_script(REFUSED_JS, "replay-error")[2]
                        self.assertIn(english, reason_texts(expected["reason"], zone),
                                      f"the alert shows {shown['replayError']!r}, the tool {expected['reason']!r}")
                        self.assertEqual(shown["replay"]["picks"], [], "picks shown for a refused start")
                    else:
                        self.assertEqual(shown["replayError"], "", "a refusal shown")
                        self.assertEqual(shown["replay"], expected)
        finally:
            if zone not in (SHARED_ZONE, HOME_ZONE):
                BROWSERS.close(zone)


for _zone in ZONES:
    setattr(Zones, "test_" + re.sub(r"\W", "_", _zone), lambda self, zone=_zone: self.check_zone(zone))


# One input for each kind of refusal, by the form that meets it: (kind, form, inputs). The
# tool's words for the same input are the English page's; the Japanese page words each
# kind itself, with the same values.
REFUSALS = [
    ("not-a-seed", "replay", {"by": "seed", "start": "4294967296"}),
    ("not-a-seed", "replay", {"by": "seed", "start": "0x1G"}),
    ("not-a-count", "replay", {"by": "seed", "start": "5", "draws": "0"}),
    ("not-a-time", "replay", {"start": "2001-09-09"}),
    ("seconds-after-last", "replay", {"start": "253402300800"}),
    ("no-such-month", "replay", {"start": "2001-13-01T00:00:00Z"}),
    ("no-such-day", "replay", {"start": "2001-02-29T00:00:00Z"}),
    ("leap-second", "replay", {"start": "2016-12-31T23:59:60Z"}),
    ("no-such-time-of-day", "replay", {"start": "2001-01-01T24:00:00Z"}),
    ("not-an-offset", "replay", {"start": "2001-01-01T00:00:00+24:00"}),
    ("skipped-local-time", "replay", {"start": "2021-03-28T02:30:00"}),
    ("repeated-local-time", "replay", {"start": "2021-10-31T02:30:00"}),
    ("before-first", "replay", {"start": "1969-12-31T23:59:59Z"}),
    ("after-last", "replay", {"start": "9999-12-31T23:59:59-01:00"}),
    ("not-a-number", "find", {"pick": "3 8 9 11 32"}),
    ("number-twice", "find", {"pick": "3 8 8 11 19"}),
    ("not-five-numbers", "find", {"pick": "3 8 9 11"}),
    ("from-after-to", "find", {"from": DAY[1], "to": DAY[0]}),
    ("skipped-local-time", "find", {"from": "2021-03-28T02:00:00", "to": "2021-03-29T00:00:00"}),
    ("not-a-count", "find", {"draws": "0"}),
    ("not-a-number", "odds", {"pick": "1 2 3 4 x"}),
    ("not-five-numbers", "odds", {"pick": "1 2 3 4"}),
    ("number-twice", "odds", {"pick": "1 2 2 3 4"}),
]
FORMS = {  # the form's fields, their defaults, the button, and the state it shows
    "replay": ({"by": "time", "start": "", "draws": "3"}, "replay-go", "replay"),
    "find": ({"pick": "3 8 9 11 19", "from": DAY[0], "to": DAY[1], "draws": "1"}, "find-go", "find"),
    "odds": ({"pick": ""}, "odds-pick-go", "pickRatios"),
}


def tool_args(form, fields):
    if form == "replay":
        return [f"--{fields['by']}", fields["start"], "--draws", fields["draws"]]
    if form == "find":
        return ["--find", fields["pick"], "--from", fields["from"], "--to", fields["to"], "--draws", fields["draws"]]
    return ["--find", fields["pick"], "--from", "0", "--to", "0"]


def submit(driver, form, fields):
    if form == "replay":
        click(driver, f"replay-by-{fields['by']}")
    for name, value in fields.items():
        if name != "by":
            fill(driver, f"{form}-{name}", value)
    click(driver, FORMS[form][1])


def latin_words(text):
    """Words of three Latin letters or more, but for UTC and hex numbers."""
    return [w for w in re.findall(r"[A-Za-z]{3,}", re.sub(r"0x[0-9A-Fa-f]+", "", text)) if w != "UTC"]


class Refusals(first_difference.TestCase):
    """Every kind of refusal, in Japanese and in English; the result shown before stays."""
    zone = SHARED_ZONE

    def test_every_kind_in_both_languages(self):
        driver = BROWSERS.get(self.zone)
        # A result in each form, to be kept through every refusal.
        open_page(driver, address(seed="12345", draws="2"))
        shown_replay(driver)
        search(driver, "3 8 9 11 19", *DAY, 1)
        wait_search(driver)
        fill(driver, "odds-pick", "3 8 9 11 19")
        click(driver, "odds-pick-go")
        before = wait_state(driver, lambda s: s["pickRatios"] and s["pickRatios"][0], "the pick's ratio", 5)
        self.assertTrue(before["replay"]["picks"] and before["find"]["rows"], "results to keep")
        kinds = driver.execute_script("return picks.refusalKinds()")
        self.assertIn("skipped-local-time", kinds, "the module's kinds of refusal")
        self.assertEqual(sorted(set(kinds) - {kind for kind, _, _ in REFUSALS}), [], "kinds no case meets")
        zone_name = driver.execute_script("return document.getElementById('zone').textContent")
        for kind, form, given in REFUSALS:
            defaults, _, kept = FORMS[form]
            fields = {**defaults, **given}
            with self.subTest(kind, form=form, fields=fields):
                reason = tool_refusal(*tool_args(form, fields), zone=self.zone).replace(f"TZ={self.zone}", zone_name)
                error_id = f"{form}-error"
                driver.execute_script("document.getElementById(arguments[0]).dataset.refused = ''", error_id)
                submit(driver, form, fields)
                shown_kind, ja, en = wait(lambda: driver.execute_script(REFUSED_JS, error_id), f"{kind} shown", 5)
                self.assertEqual(shown_kind, kind, "the kind the page was given")
                english = reason.replace("--from ", "From ").replace("--to ", "To ")
                self.assertEqual(en, english, "the English words are the tool's")
                self.assertTrue(ja.startswith("受け付けられません: "), ja)
                words = ja.replace(zone_name, "")
                self.assertEqual(latin_words(words), [], f"English in the Japanese words: {ja}")
                self.assertRegex(words, r"[\u3040-\u30ff\u4e00-\u9fff]{4}", f"no Japanese sentence: {ja}")
                for value in re.findall(r"[0-9][0-9:+-]*", english):
                    self.assertIn(value, ja, f"the value {value} of {english!r}")
                self.assertEqual(state(driver)[kept], before[kept], "the result shown before changed")

    def test_the_reason_is_reworded_when_the_language_changes_and_cleared_when_taken(self):
        driver = BROWSERS.get(self.zone)
        open_page(driver, address(time="2021-03-28T02:30:00"))
        ja = wait(lambda: driver.execute_script(REFUSED_JS, "replay-error"), "the refusal", LOAD_SECONDS)[1]
        zone_name = driver.execute_script("return document.getElementById('zone').textContent")
        reason = tool_refusal("--time", "2021-03-28T02:30:00", zone=self.zone).replace(f"TZ={self.zone}", zone_name)
        click(driver, "lang")
        self.assertEqual(driver.execute_script(REFUSED_JS, "replay-error")[1], "Refused: " + reason,
                         "the words after #lang")
        click(driver, "lang")
        self.assertEqual(driver.execute_script(REFUSED_JS, "replay-error")[1], ja, "the words after #lang twice")
        submit(driver, "replay", {"by": "seed", "start": "7", "draws": "2"})
        expected = tool_replay("seed", "7", 2, self.zone)
        self.assertEqual(settle(lambda: state(driver)["replay"], expected), expected)
        self.assertEqual(state(driver)["replayError"], "", "the alert keeps a refusal after a start it takes")


class Find(first_difference.TestCase):
    zone = SHARED_ZONE

    @classmethod
    def tearDownClass(cls):
        # The last test may leave a whole-clock search busy in it.
        BROWSERS.close(cls.zone)

    def setUp(self):
        self.driver = BROWSERS.get(self.zone)
        open_page(self.driver)
        loaded(self.driver)

    def test_search_lists_the_tools_lines(self):
        cases = [
            ("a day", "19 11 9 8 3", *DAY, 1),
            ("a week over a change of the clocks", "3,8,9,11,19", "2021-03-25T00:00:00", "2021-04-01T00:00:00", 3),
            ("a day with nothing in it", "1 2 3 4 5", "2021-03-28T00:00:00", "2021-03-28T06:00:00", 2),
            ("two days over a change of the clocks in 2100", "3 8 9 11 19", "2100-10-30T00:00:00",
             "2100-11-01T00:00:00", 3),
            ("the whole clock", "3 8 9 11 19", *WHOLE_CLOCK, 1),
        ]
        driver = self.driver
        for what, pick, start, end, draws in cases:
            with self.subTest(what):
                expected = tool_find(pick, start, end, draws, self.zone)
                search(driver, pick, start, end, draws)
                shown = wait_search(driver, 60)
                self.assertEqual(shown["findError"], "", what)
                rows = shown["find"]["rows"]
                self.assertGreaterEqual(len(rows), min(1000, len(expected)), f"{what}: rows listed")
                self.assertEqual(rows, expected[:len(rows)], what)
                self.assertEqual(shown["find"]["count"], str(len(expected)), f"{what}: data-count")
                self.assertIsNotNone(shown["csv"], f"{what}: no CSV link after the search")
                href, download = shown["csv"]
                self.assertRegex(href or "", r"^(blob|data):", f"{what}: the CSV link")
                self.assertTrue(download, f"{what}: the CSV link has no download attribute")

    def test_grid_toggles_numbers(self):
        driver = self.driver

        def grid():
            return driver.execute_script("""return [...document.querySelectorAll('#find-grid button[data-number]')]
                .map((b) => [Number(b.dataset.number), b.getAttribute('aria-pressed')]);""")

        def typed():
            return sorted(int(n) for n in re.split(r"[\s,]+", driver.find_element(By.ID, "find-pick")
                                                    .get_attribute("value").strip()) if n)

        self.assertEqual([n for n, _ in grid()], list(range(1, 32)), "the grid's numbers")
        fill(driver, "find-pick", "")
        steps = [(19, [19]), (3, [3, 19]), (11, [3, 11, 19]), (3, [11, 19]), (3, [3, 11, 19]), (8, [3, 8, 11, 19]),
                 (9, [3, 8, 9, 11, 19])]
        for number, numbers in steps:
            driver.find_element(By.CSS_SELECTOR, f"#find-grid button[data-number='{number}']").click()
            self.assertEqual(typed(), numbers, f"#find-pick after pressing {number}")
            pressed = [n for n, state_ in grid() if state_ == "true"]
            self.assertEqual(pressed, numbers, f"aria-pressed after pressing {number}")
        # The pick put together on the grid is the one searched.
        fill(driver, "find-from", DAY[0])
        fill(driver, "find-to", DAY[1])
        fill(driver, "find-draws", "1")
        click(driver, "find-go")
        self.assertEqual(wait_search(driver)["find"]["rows"], tool_find("3 8 9 11 19", *DAY, 1, self.zone))

    def test_whole_clock_search_moves_and_cancels(self):
        driver = self.driver
        # A thousand picks of every start: long enough (minutes) to be seen running.
        search(driver, "3 8 9 11 19", *WHOLE_CLOCK, 1000)
        values = set()

        def moved():
            shown = state(driver)
            if shown["findState"] == "running" and shown["findProgress"]:
                values.add(float(shown["findProgress"][0]))
            return len(values) >= 2

        wait(moved, "two different progress values while the search runs", 30)
        searching = cores_busy(driver, 1)
        self.assertGreater(searching, 0.3, "cores busy while searching: too few to see the search end by")
        click(driver, "find-cancel")
        # A cancel must take effect at once: 1 s is a generous bound.
        wait(lambda: driver.execute_script("return document.getElementById('find-status').dataset.state")
             == "cancelled", "data-state 'cancelled' after Cancel", 1)
        stopped = state(driver)
        time.sleep(0.5)
        later = state(driver)
        self.assertEqual(later["findState"], "cancelled")
        self.assertEqual(later["findProgress"], stopped["findProgress"], "the progress moves after Cancel")
        self.assertEqual(later["find"], stopped["find"], "results come in after Cancel")
        # The work ends with what it shows: the page's workers stop computing (in Chromium,
        # the cancelled one is gone from its list too, the spare kept waiting the only one left).
        busy = []
        wait(lambda: busy.append(cores_busy(driver, 0.5)) or busy[-1] < searching / 4,
             f"the search's computing to end after Cancel ({searching:.2f} cores busy while searching)", 10)
        if ENGINE == "chromium":
            wait(lambda: len([target for target in driver.execute_cdp_cmd("Target.getTargets", {})["targetInfos"]
                              if target["type"] == "worker"]) == 1, "one worker left after Cancel", 5)
        # And the page searches again.
        search(driver, "3 8 9 11 19", *DAY, 1)
        self.assertEqual(wait_search(driver)["find"]["rows"], tool_find("3 8 9 11 19", *DAY, 1, self.zone))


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


class Odds(first_difference.TestCase):
    zone = HOME_ZONE

    @classmethod
    def setUpClass(cls):
        cls.driver = BROWSERS.get(cls.zone)
        open_page(cls.driver)
        cls.shown = loaded(cls.driver)

    def test_independent_report_is_the_tools(self):
        self.assertEqual(self.shown["independentReport"], tool_ok("--odds"))

    def test_pick_ratio_is_the_tools(self):
        ratios = csv_ratios()
        driver = self.driver
        for pick in ["19 11 9 8 3", "1,19,20,24,28", "31 30 29 15 3", "1 2 3 4 5"]:
            with self.subTest(pick=pick):
                expected = ratios[tuple(sorted(int(n) for n in re.split(r"[ ,]+", pick)))]
                fill(driver, "odds-pick", pick)
                click(driver, "odds-pick-go")
                self.assertEqual(settle(lambda: state(driver)["pickRatios"][0], expected), expected, pick)

    def test_chart_agrees_with_report(self):
        figures = report_numbers(tool_ok("--odds"))
        self.assertEqual(sorted(figures), list(range(1, 32)), "the tool's per-number lines")
        chart = {int(n): excess for n, excess in self.shown["chart"]}
        self.assertEqual(sorted(chart), list(range(1, 32)), "the chart's bars")
        for number in range(1, 32):
            # The report rounds to 4 decimals; the chart may hold more.
            self.assertAlmostEqual(float(chart[number]), float(figures[number]), delta=0.00005 + 1e-9,
                                   msg=f"number {number}: chart {chart[number]}, report {figures[number]}")


class Address(first_difference.TestCase):
    zone = HOME_ZONE

    def setUp(self):
        self.driver = BROWSERS.get(self.zone)

    def test_opening_an_address_shows_its_result(self):
        driver = self.driver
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
                open_page(driver, hash_)
                if replay:
                    expected = tool_replay(*replay, self.zone)
                    self.assertEqual(shown_replay(driver)["replay"], expected)
                elif what == "find":
                    expected = tool_find("3 8 9 11 19", *DAY, 2, self.zone)
                    self.assertEqual(wait_search(driver)["find"]["rows"], expected)
                else:
                    shown = loaded(driver)
                    self.assertEqual(shown["independentReport"], tool_ok("--odds"))
                    self.assertEqual(len(shown["chart"]), 31)

    def test_using_a_form_sets_the_address(self):
        driver = self.driver
        open_page(driver)
        loaded(driver)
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
                        click(driver, id_)
                    else:
                        fill(driver, id_, value)
                old = state(driver)["hash"]
                click(driver, button)
                hash_ = wait_state(driver, lambda s: s["hash"] != old, "location.hash to change", 5)["hash"]
                self.assertEqual(read_address(hash_), fields, f"{what}: {hash_}")
                if "find" in fields:
                    shown = wait_search(driver)["find"]
                else:
                    shown = shown_replay(driver)["replay"]
                # The address, opened afresh, shows the same.
                open_page(driver, hash_)
                again = wait_search(driver)["find"] if "find" in fields else shown_replay(driver)["replay"]
                self.assertEqual(again, shown, f"{what}: {hash_} opened afresh")


CONTROLS_JS = """
return [...document.querySelectorAll('input:not([type=hidden]), button, select, textarea, a[href]')]
  .filter((e) => !e.disabled && e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden');
"""


class Keyboard(first_difference.TestCase):
    zone = HOME_ZONE

    def setUp(self):
        self.driver = BROWSERS.get(self.zone)
        open_page(self.driver, address(seed="0", draws="2"))
        shown_replay(self.driver)

    def test_every_control_has_a_name(self):
        if ENGINE == "firefox":
            self.skipTest("WebDriver BiDi gives no accessible names; the access audit checks them in Firefox")
        controls = self.driver.execute_script(CONTROLS_JS)
        self.assertGreater(len(controls), 31 + 10, "the controls found")
        for control in controls:
            what = control.get_attribute("id") or control.get_attribute("outerHTML")[:80]
            with self.subTest(control=what):
                self.assertTrue(control.accessible_name.strip(), f"{what} has no accessible name")

    def test_a_replay_and_a_search_by_keyboard_alone(self):
        driver = self.driver
        focused = "const e = document.activeElement; return e ? (e.id || e.dataset.number || e.tagName) : null"

        def tab_to(name):
            for _ in range(80):
                if driver.execute_script(focused) == name:
                    return
                press_keys(driver, Keys.TAB)
            self.fail(f"Tab never reached {name}")

        def retype(text):  # in the field that has the focus
            press_keys(driver, Keys.END + Keys.BACKSPACE * 40 + text)

        open_page(driver)  # a start by time, the page's first choice
        loaded(driver)
        driver.execute_script("document.activeElement && document.activeElement.blur()")
        tab_to("replay-by-time")
        press_keys(driver, Keys.ARROW_DOWN)  # moves the choice in the group to "seed"
        tab_to("replay-start")
        retype("7")
        tab_to("replay-draws")
        retype("2" + Keys.ENTER)
        expected = tool_replay("seed", "7", 2, self.zone)
        self.assertEqual(settle(lambda: state(driver)["replay"], expected), expected, "the replay by keyboard")
        tab_to("find-pick")
        retype("")
        for number in ("3", "8", "9", "11", "19"):
            tab_to(number)
            press_keys(driver, Keys.SPACE)
        tab_to("find-from")
        retype(DAY[0])
        tab_to("find-to")
        retype(DAY[1] + Keys.ENTER)
        self.assertEqual(wait_search(driver)["find"]["rows"], tool_find("3 8 9 11 19", *DAY, 1, self.zone),
                         "the search by keyboard")

    def test_tab_reaches_every_control(self):
        driver = self.driver
        controls = driver.execute_script(CONTROLS_JS)
        driver.execute_script("""window.tessavroFocused = [];
            document.addEventListener('focusin', (e) => window.tessavroFocused.push(e.target));
            document.activeElement && document.activeElement.blur();""")
        press_keys(driver, Keys.TAB * (len(controls) + 5))
        # Tab stops once in a group of radio buttons, at the one checked; arrows move in it.
        missed = driver.execute_script(CONTROLS_JS.replace("return ", "const all = ", 1) + """
            const reached = (e) => window.tessavroFocused.some((f) => f === e ||
              (e.type === 'radio' && f.type === 'radio' && f.name === e.name && f.form === e.form));
            return all.filter((e) => !reached(e)).map((e) => e.id || e.outerHTML.slice(0, 80));""")
        self.assertEqual(missed, [], "controls Tab never reached")


AXE_RUN_JS = """
// axe.run answers by a promise: its answer is left on window for the test to collect.
window.tessavroAxe = null;
axe.run(document, {runOnly: {type: "tag", values: arguments[0]}, resultTypes: ["violations"]})
  .then((results) => { tessavroAxe = results.violations.map((v) =>
          [v.id, v.help, v.nodes.slice(0, 3).map((n) => n.target.join(" "))]); },
        (error) => { tessavroAxe = [["axe failed", String(error), []]]; });
"""
WCAG_AA = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22a", "wcag22aa"]
# A narrow phone, a desktop window, and that window zoomed to 200 %.
WINDOWS = [("360 px", 360, 800, 1), ("1280 px", 1280, 900, 1), ("1280 px at 200 %", 640, 450, 2)]


class Access(first_difference.TestCase):
    """axe-core finds no WCAG 2.0, 2.1 or 2.2 A or AA fault in any view, in either
    language, narrow, wide or zoomed."""
    zone = HOME_ZONE

    @classmethod
    def setUpClass(cls):
        if ENGINE == "webkitgtk":
            raise unittest.SkipTest("audited in Chromium and Firefox, whose windows go to 360 px and zoom")
        with open(os.environ["TESSAVRO_AXE"]) as source:
            cls.axe = source.read()

    def views(self, driver):
        """Opens each view in turn and yields its name once it shows."""
        open_page(driver, address(time=DEMO_TIME, draws="5"))
        shown_replay(driver)
        yield "a replay"
        open_page(driver, address(find="3 8 9 11 19", **{"from": DAY[0], "to": DAY[1]}))
        wait_search(driver)
        yield "a search's results"
        open_page(driver, address(seed="4294967296"))
        wait_state(driver, lambda s: s["replayError"], "the refusal")
        yield "a refusal"
        open_page(driver, "#odds")
        loaded(driver)
        fill(driver, "odds-pick", "3 8 9 11 19")
        click(driver, "odds-pick-go")
        wait_state(driver, lambda s: s["pickRatios"] and s["pickRatios"][0], "the pick's ratio", 5)
        yield "the odds, the chart and a pick's chance"

    def test_no_violations(self):
        driver = BROWSERS.get(self.zone)
        try:
            for view in self.views(driver):
                driver.execute_script(self.axe)
                for page_lang in ("ja", "en"):
                    if state(driver)["lang"] != page_lang:
                        click(driver, "lang")
                    for window, width, height, scale in WINDOWS:
                        with self.subTest(view, lang=page_lang, window=window):
                            self.assertEqual(set_viewport(driver, width, height, scale), [width, scale],
                                             "the window's CSS width and pixel ratio")
                            driver.execute_script(AXE_RUN_JS, WCAG_AA)
                            found = wait(lambda: driver.execute_script(
                                "return tessavroAxe && {violations: tessavroAxe}"), "axe's answer", LOAD_SECONDS)
                            self.assertEqual(found["violations"], [], f"{view}, {page_lang}, {window}")
        finally:
            set_viewport(driver, 1280, 1400)


def requests_made(driver):
    """The addresses the page asked for since the last call, or None where the engine
    cannot list them."""
    if ENGINE == "firefox":
        return driver.requests()
    if ENGINE != "chromium":
        return None
    urls = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] in ("Network.requestWillBeSent", "Network.webSocketCreated"):
            urls.append(message["params"].get("request", message["params"]).get("url"))
    return urls


LOADS_FROM_ELSEWHERE_JS = """
// An image, a fetch and a worker script from another machine: the policy refuses each,
// and says so in an event.
window.tessavroRefused = [];
document.addEventListener("securitypolicyviolation", (e) => tessavroRefused.push([e.effectiveDirective, e.blockedURI]));
const elsewhere = "http://192.0.2.1/";
const image = new Image();
image.src = elsewhere + "image.png";
document.body.append(image);
fetch(elsewhere + "data").catch(() => {});
try {
  new Worker("data:text/javascript,postMessage(1)");
} catch {}
"""


class Requests(first_difference.TestCase):
    zone = HOME_ZONE

    def test_nothing_leaves_the_page(self):
        driver = BROWSERS.get(self.zone)
        if requests_made(driver) is None:  # and it forgets what came before
            self.skipTest(f"{ENGINE}'s driver lists no requests: the policy's refusals are checked instead")
        open_page(driver, address(time=DEMO_TIME, draws="3"))
        shown_replay(driver)
        search(driver, "3 8 9 11 19", *DAY, 1)
        wait_search(driver)
        fill(driver, "odds-pick", "3 8 9 11 19")
        click(driver, "odds-pick-go")
        click(driver, "lang")
        click(driver, "lang")
        urls = requests_made(driver)
        page = PAGE_URL.split("#")[0]
        others = [url for url in urls
                  if url.split("#")[0] != page and not url.startswith(("data:", "blob:", "about:blank"))]
        self.assertEqual(others, [], "requests that left the page")
        # An empty list proves something only if the listing sees a load, here from a
        # page with no policy.
        driver.get("about:blank")
        driver.execute_script("document.body.append(Object.assign(new Image(), {src: 'http://192.0.2.1/seen.png'}))")
        seen = []
        wait(lambda: seen.extend(requests_made(driver)) or "http://192.0.2.1/seen.png" in seen,
             "the listing to see a load", 5)

    def test_loads_from_elsewhere_are_refused(self):
        driver = BROWSERS.get(self.zone)
        open_page(driver)
        loaded(driver)
        driver.execute_script(LOADS_FROM_ELSEWHERE_JS)
        refused = wait(lambda: driver.execute_script(
            "return window.tessavroRefused.length >= 3 && window.tessavroRefused"), "three refusals by the policy", 5)
        self.assertEqual(sorted(directive for directive, _ in refused), ["connect-src", "img-src", "worker-src"],
                         f"what the policy refused: {refused}")

    def test_content_security_policy(self):
        driver = BROWSERS.get(self.zone)
        open_page(driver)
        policy = driver.execute_script("""
            const meta = [...document.querySelectorAll('meta[http-equiv]')]
              .find((m) => m.httpEquiv.toLowerCase() === 'content-security-policy');
            if (!meta) return null;
            const first = document.querySelector('script, style, link, img, iframe, object');
            return [meta.content, meta.parentNode === document.head,
                    !first || Boolean(meta.compareDocumentPosition(first) & Node.DOCUMENT_POSITION_FOLLOWING)];""")
        self.assertIsNotNone(policy, "no Content-Security-Policy meta")
        content, in_head, before_all = policy
        directives = [" ".join(d.split()) for d in content.split(";")]
        self.assertIn("default-src 'none'", directives, content)
        self.assertTrue(in_head, "the policy's meta is not in the head")
        self.assertTrue(before_all, "the policy's meta comes after content it should govern")


HEADER_OVERLAPS_JS = """
// The header's text that #lang's box covers, line box by line box, and a page wider than
// its window.
const lang = document.getElementById("lang").getBoundingClientRect();
const over = (a) => a.width > 0 && a.left < lang.right && lang.left < a.right && a.top < lang.bottom && lang.top < a.bottom;
const found = [];
for (const e of document.querySelectorAll("header h1, header p, header nav")) {
  const range = document.createRange();
  range.selectNodeContents(e);
  if ([...range.getClientRects()].some(over)) found.push(e.textContent.trim().slice(0, 40));
}
if (document.documentElement.scrollWidth > innerWidth) found.push("the page is wider than the window");
return found;
"""


class Language(first_difference.TestCase):
    """Japanese unless the browser prefers another language; #lang switches."""

    def test_the_language_button_covers_nothing_in_a_narrow_window(self):
        driver = BROWSERS.get(HOME_ZONE)
        try:
            for width in (360, 1280):
                reached = set_viewport(driver, width, 900)[0]
                open_page(driver, address(seed="0"))
                shown_replay(driver)
                for page_lang in ("ja", "en"):
                    with self.subTest(width=width, lang=page_lang):
                        if reached > width:
                            self.skipTest(f"{ENGINE}'s window is no narrower than {reached} px")
                        if state(driver)["lang"] != page_lang:
                            click(driver, "lang")
                        self.assertEqual(driver.execute_script(HEADER_OVERLAPS_JS), [],
                                         f"what #lang covers at {width} px")
        finally:
            set_viewport(driver, 1280, 1400)

    def test_language_follows_browser_and_button(self):
        expected = tool_replay("time", DEMO_TIME, 5, HOME_ZONE)
        folder = os.environ.get("TESSAVRO_SCREENSHOTS")
        for browser_lang, page_lang, other in [("ja", "ja", "en"), ("en-US", "en", "ja")]:
            with self.subTest(browser=browser_lang):
                driver = BROWSERS.get(HOME_ZONE, browser_lang)
                open_page(driver, address(time=DEMO_TIME, draws="5"))
                shown = shown_replay(driver)
                first = driver.execute_script("return navigator.languages[0]")
                self.assertEqual(first.split("-")[0], browser_lang.split("-")[0],
                                 f"the browser was not started in the language: {first}")
                self.assertEqual(shown["lang"], page_lang, "html[lang]")
                self.assertEqual(shown["replay"], expected)
                if folder:
                    os.makedirs(folder, exist_ok=True)
                    driver.execute_script("window.scrollTo(0, 0)")  # the page's top: its title, zone and #lang
                    driver.save_screenshot(os.path.join(folder, f"tessavro-picks-{page_lang}.png"))
                for now in (other, page_lang):
                    click(driver, "lang")
                    self.assertEqual(state(driver)["lang"], now, "html[lang] after pressing #lang")
                self.assertEqual(state(driver)["replay"], expected, "the result after switching languages")
                if browser_lang != "ja":
                    BROWSERS.close(HOME_ZONE, browser_lang)


class GeneratorOdds(first_difference.TestCase):
    """The count over all 2^32 states: some seconds natively, tens of seconds on the page."""

    def test_generator_report_and_ratio(self):
        report = tool_ok("--odds", "--generator")
        ratios = csv_ratios("--generator")
        driver = BROWSERS.get(HOME_ZONE)
        open_page(driver)
        loaded(driver)
        fill(driver, "odds-pick", "30 27 14 11 8")
        click(driver, "odds-pick-go")
        click(driver, "odds-count")
        seen = set()

        def counted():
            shown = state(driver)
            if shown["oddsProgress"]:
                seen.add(float(shown["oddsProgress"][0]))
            return shown if shown["generatorReport"] else None

        shown = wait(counted, "the generator report", 180)
        self.assertGreaterEqual(len(seen), 2, "the count's progress never moved")
        self.assertEqual(shown["generatorReport"], report)
        fill(driver, "odds-pick", "8 11 14 27 30")
        click(driver, "odds-pick-go")
        expected = ratios[(8, 11, 14, 27, 30)]
        self.assertEqual(settle(lambda: state(driver)["pickRatios"][1], expected), expected,
                         "data-generator-ratio of 8 11 14 27 30")


ORDER = [Zones, Refusals, Find, Address, Odds, Keyboard, Access, Requests, Language, GeneratorOdds]


def main(names):
    if not (os.path.isfile(PAGE) and os.access(PICKS, os.X_OK)):
        sys.exit("set TESSAVRO_PAGE to the page and TESSAVRO_PICKS to the native tessavro-picks")
    loader = unittest.TestLoader()
    classes = {cls.__name__: cls for cls in ORDER}
    suite = unittest.TestSuite()
    for name in names or [cls.__name__ for cls in ORDER]:
        class_name, _, method = name.partition(".")
        suite.addTest(loader.loadTestsFromName(method, classes[class_name]) if method
                      else loader.loadTestsFromTestCase(classes[class_name]))
    ids = {test.id() for test in iter_tests(suite)}  # running the suite empties it
    try:
        result = unittest.TextTestRunner(verbosity=2).run(suite)
    finally:
        BROWSERS.close_all()
    failed = {getattr(test, "test_case", test).id() for test, _ in result.failures + result.errors}
    passed = result.testsRun - len(failed & ids) - len(result.skipped)
    if os.environ.get("TESSAVRO_COUNTS"):
        with open(os.environ["TESSAVRO_COUNTS"], "w") as counts:
            counts.write(f"{passed} {len(failed)}\n")
    return 0 if result.wasSuccessful() else 1


def iter_tests(suite):
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            yield from iter_tests(test)
        else:
            yield test


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
