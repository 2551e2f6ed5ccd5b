"""Bounded waits, and what the page shows, read by script."""
import time

LOAD_SECONDS = 20  # the machine is shared: a page load has taken seconds under load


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
