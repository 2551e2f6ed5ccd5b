#!/usr/bin/python3
"""Checks the players' page against the native tool in one browser engine:

    tests/page/run.py --engine ENGINE --page .../tessavro-page.html \\
        --picks .../tessavro-picks --wall-clock .../wall_clock.so SUBJECT...

ENGINE is a name in engines.py's ENGINES. SUBJECT is picker, replay, refusals, input,
find, odds, access, reflow, print or offline (test_SUBJECT.py), or all. The wall clock
is tests/wall_clock.c built for the host (the WebAssembly tree's
tests/page/wall_clock.so), which the picker's tests shift the browsers' clocks with.
The browsers, their drivers, their X server and locales live in a folder made in
--scratch (the working directory unless given; TMPDIR where that is too deep for the
engine), removed at the end, as are they all, even when the run is killed. Ends with a
line "failed: TEST: why" for each failure, then "ENGINE: N passed, N failed, N skipped",
and a non-zero status if a test failed.
The tests run with the page opened from its file; then those of SERVED among them again,
with the page served from 127.0.0.1."""
import argparse
import importlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import traceback
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import engines  # noqa: E402
import settings  # noqa: E402
from browsers import BROWSERS  # noqa: E402
from served import served  # noqa: E402

SUBJECTS = ["picker", "replay", "refusals", "input", "find", "odds", "access", "reflow", "print", "offline"]
# The tests that run again with the page served over HTTP, as a phone opens it: every
# section (the picker, a replay, a search in a worker, the odds), the count in workers,
# and what the page asks for.
SERVED = ["test_picker.Picker.test_picks_are_the_tools_at_the_clock_read",
          "test_replay.Address.test_opening_an_address_shows_its_result",
          "test_odds.GeneratorOdds.test_generator_report_and_ratio",
          "test_offline.Requests"]
MARK = "TESSAVRO_PAGE_RUN"  # in the environment of everything the run starts

# Waits for the run to end, however it ends (its end of the pipe closes), then ends what
# it left and removes its folder. It leaves the run's process tree and group first, so
# that it outlives a kill of either.
WATCHDOG = r"""
import os, shutil, signal, sys, time
if os.fork():
    os._exit(0)
os.setsid()
mark, scratch, run = sys.argv[1].encode(), sys.argv[2], int(sys.argv[3])
sys.stdin.buffer.read()
def left():
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as environ:
                if mark in environ.read().split(b"\0") and int(pid) not in (os.getpid(), run):
                    found.append(int(pid))
        except OSError:
            pass
    return found
for sig in (signal.SIGTERM, signal.SIGKILL):
    for pid in left():
        try:
            os.kill(pid, sig)
        except OSError:
            pass
    deadline = time.monotonic() + 5
    while left() and time.monotonic() < deadline:
        time.sleep(0.1)
shutil.rmtree(scratch, ignore_errors=True)
"""


def tests_of(suite):
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            yield from tests_of(test)
        else:
            yield test


class Tally(unittest.TextTestResult):
    """Counts each test once: failed if it or any of its subtests failed, skipped if it
    was skipped as a whole."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.outcomes = {}

    def startTest(self, test):
        super().startTest(test)
        self.outcomes[test.id()] = "passed"

    def addError(self, test, err):
        super().addError(test, err)
        self.outcomes[test.id()] = "failed"

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self.outcomes[test.id()] = "failed"

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is not None:
            self.outcomes[test.id()] = "failed"

    def addSkip(self, test, reason):
        super().addSkip(test, reason)
        if not isinstance(test, unittest.case._SubTest) and self.outcomes.get(test.id()) != "failed":
            self.outcomes[test.id()] = "skipped"

    def counts(self):
        values = list(self.outcomes.values())
        return {outcome: values.count(outcome) for outcome in ("passed", "failed", "skipped")}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--engine", required=True, choices=sorted(engines.ENGINES))
    parser.add_argument("--page", required=True, help="tessavro-page.html")
    parser.add_argument("--picks", required=True, help="the native tessavro-picks")
    parser.add_argument("--wall-clock", required=True, help="wall_clock.so, built for the host")
    parser.add_argument("--axe", default=os.path.join(HERE, "node_modules", "axe-core", "axe.min.js"),
                        help="axe.min.js, for the access audits")
    parser.add_argument("--screenshots", help="a folder for a Japanese and an English screenshot")
    parser.add_argument("--scratch", default=".", help="where the run makes its folder")
    parser.add_argument("-k", dest="patterns", action="append",
                        help="only the tests whose name holds this (as unittest's -k)")
    parser.add_argument("subjects", nargs="+", metavar="SUBJECT", choices=SUBJECTS + ["all"])
    args = parser.parse_args()
    for path, what in ((args.page, "the page"), (args.picks, "the native tessavro-picks"),
                       (args.wall_clock, "the wall clock's preload")):
        if not os.path.isfile(path):
            parser.error(f"no {what} at {path}")
    subjects = SUBJECTS if "all" in args.subjects else list(dict.fromkeys(args.subjects))
    if "access" in subjects and not os.path.isfile(args.axe):
        parser.error(f"no {args.axe}: run scripts/install-deps test")

    engine = engines.ENGINES[args.engine]
    engines.WALL_CLOCK = os.path.abspath(args.wall_clock)
    base = os.path.abspath(args.scratch)
    if not engine.fits(os.path.join(base, f"page-{args.engine}-XXXXXXXX", "99")):
        print(f"{base} is too deep for {args.engine}: its folders go in {tempfile.gettempdir()}", flush=True)
        base = tempfile.gettempdir()
    scratch = tempfile.mkdtemp(prefix=f"page-{args.engine}-", dir=base)
    os.environ[MARK] = scratch
    os.environ["TMPDIR"] = scratch  # for the tool, localedef, and anything else the tests start
    watchdog = subprocess.Popen([sys.executable, "-c", WATCHDOG, f"{MARK}={scratch}", scratch, str(os.getpid())],
                                stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    watchdog.wait()  # its child stays, reading the pipe
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    results = []
    try:
        try:
            settings.configure(engine, os.path.abspath(args.page), os.path.abspath(args.picks),
                               os.path.abspath(args.axe), args.screenshots)
            BROWSERS.engine, BROWSERS.scratch = engine, scratch
            engine.prepare(scratch)
            loader = unittest.TestLoader()
            loader.testNamePatterns = [f"*{pattern}*" for pattern in args.patterns or []] or None
            suite = unittest.TestSuite(loader.loadTestsFromModule(importlib.import_module(f"test_{subject}"))
                                       for subject in subjects)
            # Picked out first: a suite lets go of its tests as it runs them.
            served_tests = unittest.TestSuite(test for test in tests_of(suite) if test.id().startswith(tuple(SERVED)))
            runner = unittest.TextTestRunner(stream=sys.stdout, verbosity=2, resultclass=Tally)
            results.append(runner.run(suite))
            if served_tests.countTestCases():
                with served():
                    print(f"\nAgain, the page served as {settings.PAGE_URL}:", flush=True)
                    results.append(runner.run(served_tests))
        finally:
            try:
                BROWSERS.close_all()
            finally:
                engine.release()
                shutil.rmtree(scratch, ignore_errors=True)
                watchdog.stdin.close()
        counts = tally(results)
    except Exception:  # the run could not start, or what it started would not end
        traceback.print_exc()
        counts = tally(results)
        counts["failed"] += 1
    # Again at the end, where a log cut short to its head and tail still shows why.
    for result in results:
        for test, text in result.failures + result.errors:
            print(f"failed: {test.id()}: {why(text)}", flush=True)
    print(f"{args.engine}: {counts['passed']} passed, {counts['failed']} failed, {counts['skipped']} skipped",
          flush=True)
    return 1 if counts["failed"] or not counts["passed"] + counts["skipped"] else 0


def why(trace):
    """The line of a traceback that names the exception, and a little of its message."""
    lines = trace.strip().splitlines()
    named = [line for line in lines if re.match(r"[\w.]+(Error|Exception|Failure)\b.*:", line)]
    return (named or lines)[-1][:300]


def tally(results):
    return {outcome: sum(result.counts()[outcome] for result in results) for outcome in ("passed", "failed", "skipped")}


if __name__ == "__main__":
    sys.exit(main())
