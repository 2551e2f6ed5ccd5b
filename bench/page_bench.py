#!/usr/bin/python3
"""The players' page against the native tool, side by side in one run:
    page_bench.py PAGE.html TESSAVRO-PICKS [--quick] [--runs N] [--against OTHER.html]
how soon the page has its first pick set and ready to use, and how soon the first frame
with it is drawn ("painted"); a year's and the whole
clock's search in the page (in its Web Workers, from the moment it is asked for, a second
after the page is ready, to the last start listed) and in the tool (the whole command):
in 1 and in 2 workers against the tool's --threads 1 and 2, then in as many as the page
runs side by side against the tool on every core it is given; the same searches as a
player meets them who follows a link to them (the page opened afresh at the search's
address, from the opening to the last start); the odds over all generator
states (from the press of the button to the report), and the page's size; in headless
Chromium, headless Firefox and WebKitGTK. The page and the tool take turns, run after
run, so that a machine whose speed drifts slows both alike; each line gives the medians
and the page against the tool as a ratio, and the last lines whether each aim is met.
--quick runs each once, and after Chromium only the ready time and a year's search.
--runs N runs each N times (9). --against OTHER.html measures only the start, of both
pages turn by turn.
It measures on whatever cores it is given (taskset -c 2,3 for two).
Everything the browsers write goes into one folder, removed at the end, however the run
ends short of a kill."""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "page"))
import engines  # noqa: E402  the page tests' browsers, each in a folder of its own

PICK = "3 8 9 11 19"
WORKERS = (1, 2)  # the page's workers and the tool's threads, side by side
SEARCHES = [
    ("a year, 2026", "2026-01-01T00:00:00Z", "2026-12-31T23:59:59Z"),
    ("the whole clock, 1970 to 2106", "1970-01-01T00:00:00Z", "2106-02-07T06:28:15Z"),
]


def wait(driver, script, limit=120):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        value = driver.execute_script(script)
        if value:
            return value
        time.sleep(0.01)
    raise TimeoutError(script)


# The page's marks, from the start of loading: its first pick set, and the first frame
# drawn after it.
MARKS_JS = """const at = (name) => (performance.getEntriesByName(name)[0] || {}).startTime;
return at("ready") !== undefined && at("painted") !== undefined && [at("ready"), at("painted")];"""


def page_start(driver, url):
    """(ready, painted) in ms of a fresh opening of url."""
    driver.get("about:blank")
    driver.get(url)
    return wait(driver, MARKS_JS)


def page_ready(driver, url):
    return page_start(driver, url)[0]


def page_search(driver, url, start, end, workers=None):
    # As a player would: the page open and ready, then a search asked for; in as many
    # workers as it runs side by side, or as many as given.
    page_ready(driver, url)
    time.sleep(1)
    if workers:
        driver.execute_script("document.body.dataset.searchWorkers = arguments[0]", str(workers))
    driver.execute_script("location.hash = arguments[0]",
                          "#find=" + PICK.replace(" ", "%20") + f"&from={start}&to={end}")
    wait(driver, "return document.getElementById('find-status').dataset.state === 'done'")
    took = driver.execute_script("return performance.measure('find', 'find-start', 'find-done').duration")
    return took, int(driver.find_element("id", "find-count").get_attribute("data-count"))


def page_followed(driver, url, start, end):
    # As a player who follows a link: the page opened afresh at the search's address.
    driver.get("about:blank")
    driver.get(url + "#find=" + PICK.replace(" ", "%20") + f"&from={start}&to={end}")
    wait(driver, "return document.getElementById('find-status').dataset.state === 'done'")
    took = driver.execute_script("return performance.getEntriesByName('find-done')[0].startTime")
    return took, int(driver.find_element("id", "find-count").get_attribute("data-count"))


def page_generator_odds(driver, url):
    """The count's ms, and how many workers the page ran it in ('?' where it does not say)."""
    page_ready(driver, url)
    began = time.monotonic()
    driver.find_element("id", "odds-count").click()
    wait(driver, "return document.getElementById('odds-generator-report').textContent.length > 0", 600)
    took = (time.monotonic() - began) * 1000
    return took, driver.execute_script("return document.getElementById('odds-progress').dataset.workers || '?'")


def tool_generator_odds(tool):
    began = time.monotonic()
    subprocess.run([tool, "--odds", "--generator"], check=True, capture_output=True)
    return (time.monotonic() - began) * 1000


def tool_search(tool, start, end, threads=None):
    began = time.monotonic()
    out = subprocess.run([tool, "--find", PICK, "--from", start, "--to", end]
                         + (["--threads", str(threads)] if threads else []), check=True,
                         capture_output=True, env=dict(os.environ, TZ="Asia/Tokyo")).stdout
    return (time.monotonic() - began) * 1000, out.count(b"\n")


def row(what, page, tool="", note=""):
    print(f"{what:<52} {page:>14} {tool:>14}  {note}")


# The aims: each measure's page/tool ratio at most 1.5, ready in 100 ms, 150 KB.
RATIO_AIM, READY_AIM, SIZE_AIM = 1.5, 100, 150_000


def side_by_side(rounds, page_run, tool_run):
    """The page's runs and the tool's, taking turns, which goes first by turns too; each
    run returns (ms, found)."""
    pages, tools = [], []
    for turn in range(rounds):
        for run, into in ((page_run, pages), (tool_run, tools))[:: 1 if turn % 2 else -1]:
            into.append(run())
    return pages, tools


def option(args, name):
    """The value given to the option name, taken out of args; None if not given."""
    if name not in args:
        return None
    at = args.index(name)
    if at + 1 == len(args):
        sys.exit(__doc__)
    value = args[at + 1]
    del args[at:at + 2]
    return value


def main():
    args = sys.argv[1:]
    against, runs = option(args, "--against"), option(args, "--runs")
    if len(args) < 2 or (runs and not runs.isdigit()):
        sys.exit(__doc__)
    page, tool = os.path.abspath(args[0]), args[1]
    against = against and os.path.abspath(against)
    runs = int(runs) if runs else 1 if "--quick" in args[2:] else 9
    url = "file://" + page
    size = os.path.getsize(page)
    row("size of tessavro-page.html", f"{size / 1024:.1f} KiB")
    if against:
        row("  against", f"{os.path.getsize(against) / 1024:.1f} KiB")
    # bench/run stops a smoke run with SIGINT; a SIGTERM ends it as tidily.
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    scratch = tempfile.mkdtemp(prefix="tessavro-bench-")
    aims = []
    try:
        empty = os.path.join(scratch, "empty.html")
        with open(empty, "w") as out:
            out.write("<!DOCTYPE html><title>empty</title><script>performance.mark('ready');"
                      "requestAnimationFrame(() => setTimeout(() => performance.mark('painted')))</script>")
        for engine in engines.ENGINES.values():
            print()
            folder = os.path.join(scratch, engine.name)
            os.mkdir(folder)
            engine.prepare(folder)
            try:
                driver = engine.start("Asia/Tokyo", "ja", os.path.join(folder, "browser"))
                try:
                    if against:
                        compare_starts(engine.name, driver, "file://" + against, url, runs)
                        continue
                    row(f"players' page ({engine.name}, TZ=Asia/Tokyo)", "page", "native tool", "page/tool")
                    aims.append((engine.name, measure(driver, url, empty, tool, runs,
                                                      whole=engine is engines.Chromium or runs > 1)))
                finally:
                    driver.quit()
            finally:
                engine.release()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    if against:
        return
    print()
    row("the aims", "", "", f"ratios at most {RATIO_AIM}x, painted in {READY_AIM} ms, page {SIZE_AIM // 1000} KB")
    row("  page size", f"{size / 1000:.1f} KB", "", "met" if size <= SIZE_AIM else "MISSED")
    for name, figures in aims:
        missed = [what for what, figure, aim in figures if figure > aim]
        row(f"  {name}", "", "", ", ".join(f"{what} {figure:.2f}" if aim == RATIO_AIM else f"{what} {figure:.0f} ms"
                                           for what, figure, aim in figures)
            + (f": MISSED {', '.join(missed)}" if missed else ": all met"))


def medians(runs):
    """The median of each figure of runs, a list of tuples."""
    return [statistics.median(figures) for figures in zip(*runs)]


def compare_starts(name, driver, other, url, runs):
    """The start of the other page and of this one, turn by turn: their medians."""
    row(f"the start ({name}): ready, painted", "other", "this", "medians")
    for warm in (other, url):  # a browser's first opening of a page is slower than the rest
        page_start(driver, warm)
    others, these = side_by_side(runs, lambda: page_start(driver, other), lambda: page_start(driver, url))
    for k, what in enumerate(("ready", "painted")):
        before = statistics.median(marks[k] for marks in others)
        after = statistics.median(marks[k] for marks in these)
        spread = [f"{min(marks[k] for marks in runs_):.0f} to {max(marks[k] for marks in runs_):.0f}"
                  for runs_ in (others, these)]
        row(f"  {what}", f"{before:.1f} ms", f"{after:.1f} ms",
            f"{after - before:+.1f} ms, of {runs} each; {spread[0]}; {spread[1]}")


def measure(driver, url, empty, tool, runs, whole):
    """Prints the engine's lines; returns (what, figure, aim) for each aim measured."""
    figures = []
    # The same moments in an empty page: what the browser itself takes to open a file.
    baseline = medians([page_start(driver, "file://" + empty) for _ in range(runs)])
    ready, painted = medians([page_start(driver, url) for _ in range(runs)])
    row("ready, its first pick set, from loading", f"{ready:.0f} ms", "",
        f"median of {runs}; an empty page: {baseline[0]:.0f} ms")
    row("painted, the first frame with it drawn", f"{painted:.0f} ms", "",
        f"median of {runs}; an empty page: {baseline[1]:.0f} ms")
    figures.append(("painted", painted, READY_AIM))
    for name, start, end in SEARCHES if whole else SEARCHES[:1]:
        for workers in WORKERS:
            pages, tools = side_by_side(runs, lambda: page_search(driver, url, start, end, workers),
                                        lambda: tool_search(tool, start, end, workers))
            in_page = statistics.median(took for took, _ in pages)
            natively = statistics.median(took for took, _ in tools)
            row(f"--find, {name}, {workers} worker(s) / --threads {workers}", f"{in_page:.0f} ms",
                f"{natively:.0f} ms", f"{in_page / natively:.2f}x, medians of {runs}")
        for how, search in (("", page_search), (", from a link", page_followed)):
            pages, tools = side_by_side(runs, lambda: search(driver, url, start, end),
                                        lambda: tool_search(tool, start, end))
            in_page = statistics.median(took for took, _ in pages)
            natively = statistics.median(took for took, _ in tools)
            same = {found for _, found in pages} == {found for _, found in tools}
            row(f"--find, {name}{how}", f"{in_page:.0f} ms", f"{natively:.0f} ms",
                f"{in_page / natively:.2f}x, medians of {runs}, {pages[0][1]} found{'' if same else ', COUNTS DIFFER'}")
            figures.append((name.split(",")[0] + how, in_page / natively, RATIO_AIM))
    if whole:
        reported = driver.execute_script("return navigator.hardwareConcurrency")
        rounds = max(1, runs // 3)
        pages, tools = side_by_side(rounds, lambda: page_generator_odds(driver, url),
                                    lambda: (tool_generator_odds(tool), 0))
        workers = "/".join(sorted({count for _, count in pages}))
        in_page = statistics.median(took for took, _ in pages)
        natively = statistics.median(took for took, _ in tools)
        row("--odds --generator, all 2^32 states", f"{in_page / 1000:.2f} s", f"{natively / 1000:.2f} s",
            f"{in_page / natively:.2f}x, medians of {rounds}; the page in {workers} workers (the browser reports "
            f"{reported} cores), the tool on {len(os.sched_getaffinity(0))} cores")
        figures.append(("the count", in_page / natively, RATIO_AIM))
    return figures


if __name__ == "__main__":
    main()
