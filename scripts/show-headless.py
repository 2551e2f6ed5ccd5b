"""Opens the program in a virtual display, saves a screenshot, prints the numbers it
shows and the screenshot's path, and closes it.

Usage: show-headless.py BUILD_DIR PROGRAM.exe SCREENSHOT.png
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness import Session  # noqa: E402


def main(build, exe, screenshot):
    session = Session(build)
    program = session.launch(exe)
    try:
        if program.find() is None:
            print("the program showed no dialog", file=sys.stderr)
            return 1
        numbers = program.numbers()
        program.activate()
        session.screenshot(screenshot, program.dialog_rect())
        print(" ".join(numbers))
        print(os.path.abspath(screenshot))
        program.key("alt+F4")
        return program.wait_exit()
    finally:
        program.kill()
        session.close()


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
