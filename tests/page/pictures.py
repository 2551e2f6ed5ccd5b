#!/usr/bin/python3
"""Makes the README's pictures of the players' page from the page itself, as a phone
shows it in Japanese, 360 CSS px wide at two device pixels to one:

    tests/page/pictures.py --page .../tessavro-page.html --wall-clock .../wall_clock.so OUT_DIR

OUT_DIR/page-picker.png is the page's first screen, the picker two presses on, with its
clock set to 2027-01-01 22:15 in Tokyo; OUT_DIR/page-find.png a search's result. It
drives headless Chromium through the page tests' engine adapter, in a folder of its own
that it removes."""
import argparse
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import engines  # noqa: E402

WIDTH, HEIGHT, SCALE = 360, 720, 2
CLOCK = 1798809303  # 2027-01-01T13:15:03Z
FIND = "#find=3%208%209%2011%2019&from=2001-09-09T00%3A00%3A00Z&to=2001-09-10T00%3A00%3A00Z&draws=3"
WAIT_SECONDS = 30


def wait(browser, script, what):
    deadline = time.monotonic() + WAIT_SECONDS
    while not browser.execute_script(script):
        if time.monotonic() > deadline:
            raise RuntimeError(f"waited {WAIT_SECONDS} s for {what}")
        time.sleep(0.05)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--page", required=True)
    parser.add_argument("--wall-clock", required=True, help="tests/wall_clock.c built for the host")
    parser.add_argument("out", metavar="OUT_DIR")
    args = parser.parse_args()
    engines.WALL_CLOCK = os.path.abspath(args.wall_clock)
    url = "file://" + os.path.abspath(args.page)
    os.makedirs(args.out, exist_ok=True)
    folder = tempfile.mkdtemp(prefix="page-pictures-")
    browser = None
    try:
        browser = engines.Chromium.start("Asia/Tokyo", "ja", os.path.join(folder, "browser"),
                                         clock_shift=CLOCK - int(time.time()))
        browser.set_viewport(WIDTH, HEIGHT, SCALE)
        browser.driver.execute_cdp_cmd("Emulation.setScrollbarsHidden", {"hidden": True})
        browser.get(url)
        wait(browser, "return document.body.dataset.ready", "the page")
        for presses in (1, 2):
            browser.execute_script("document.getElementById('picker-change').click()")
            wait(browser, f"return document.querySelectorAll('#picker-history li').length === {presses + 1}",
                 "a press")
        browser.execute_script("document.activeElement.blur(); window.scrollTo(0, 0)")
        browser.save_screenshot(os.path.join(args.out, "page-picker.png"))
        browser.get("about:blank")
        browser.get(url + FIND)
        wait(browser, "return document.getElementById('find-status').dataset.state === 'done'", "the search")
        browser.execute_script("document.getElementById('find-result-title').scrollIntoView()")
        browser.save_screenshot(os.path.join(args.out, "page-find.png"))
    finally:
        if browser:
            browser.quit()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
