"""Opening the page and its addresses, filling, putting and clicking, searching, and
walking through the page's views."""
import urllib.parse

from selenium.common.exceptions import ElementNotInteractableException
from selenium.webdriver.common.by import By

import settings
from browsers import BROWSERS
from times import DAY, DEMO_TIME
from waits import loaded, shown_replay, wait, wait_search, wait_state


def open_page(browser, hash_=""):
    """Opens the page afresh (not as a change of the fragment of the page shown)."""
    browser.get("about:blank")
    browser.get(settings.PAGE_URL + hash_)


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
