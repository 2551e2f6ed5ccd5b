"""Time from start to the dialog first visible on Wine: the program against an empty dialog.

Usage: startup.py BUILD_DIR RUNS
Both are started in turn (interleaved), each run timed from launch until the driver
sees the dialog; prints the median of each and their ratio.
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness import Session  # noqa: E402


def time_to_dialog(session, exe):
    start = time.monotonic()
    program = session.launch(exe)
    try:
        if program.find() is None:
            raise RuntimeError(f"{exe} showed no dialog")
        seconds = time.monotonic() - start
        program.key("alt+F4")
        program.wait_exit()
        return seconds
    finally:
        program.kill()


def main(build, runs):
    session = Session(build)
    programs = {"tessavro": os.path.join(build, "app", "tessavro.exe"),
                "empty dialog": os.path.join(build, "bench", "minimal_dialog.exe")}
    times = {name: [] for name in programs}
    try:
        for _ in range(runs):
            for name, exe in programs.items():
                times[name].append(time_to_dialog(session, exe))
    finally:
        session.close()
    medians = {name: statistics.median(t) for name, t in times.items()}
    for name, median in medians.items():
        print(f"start-up to dialog, {name}: median {median * 1000:.0f} ms of {runs}")
    print(f"start-up ratio tessavro / empty dialog: {medians['tessavro'] / medians['empty dialog']:.2f}")


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
