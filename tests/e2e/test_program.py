"""The real program, started as its own process on Wine and used as a person uses it.

Usage: test_program.py BUILD_DIR PICKS_TOOL [unittest options]
BUILD_DIR holds the Windows programs (the twin's build here, or the shipped 32-bit ones
under user-mode emulation); PICKS_TOOL is tessavro-picks.
"""
import os
import random
import subprocess
import sys
import time
import unittest

from harness import ACTIVE_CAPTION, BOXES, IDC_CHANGE, IDC_LOGO, INACTIVE_CAPTION, SCALE, Session

BUILD = PICKS = None
FIXED = "2001-09-09 01:46:40"  # the clock value 1000000000


def exe(name):
    return os.path.join(BUILD, name)


def replay(clock, draws):
    """The picks the program shows for a start at that clock value (seconds since 1970, or
    'YYYY-MM-DD hh:mm:ss' UTC), as the boxes show them."""
    when = str(clock) if isinstance(clock, int) else clock.replace(" ", "T") + "Z"
    out = subprocess.run([PICKS, "--time", when, "--draws", str(draws)],
                         capture_output=True, text=True, check=True).stdout
    return [line.split(" ") for line in out.splitlines()]


# The process's Wine session, which its test classes share: starting one is starting the
# driver and Wine's desktop. A foreign one runs in a prefix of its own; one runs at a time.
SESSION = None


def session(foreign):
    global SESSION
    if SESSION is None or SESSION.foreign != foreign:
        tearDownModule()
        SESSION = Session(BUILD, foreign=foreign)
    return SESSION


def tearDownModule():
    global SESSION
    if SESSION is not None:
        SESSION.close()
        SESSION = None


class ProgramTest(unittest.TestCase):
    FOREIGN = False

    @classmethod
    def setUpClass(cls):
        cls.session = session(cls.FOREIGN)

    def start(self, path=None, args=(), clock=FIXED):
        path = path or exe("app/tessavro.exe")
        program = self.session.launch(path, args, clock)
        self.addCleanup(program.kill)
        image = program.find()
        self.assertIsNotNone(image, "no dialog appeared ready for input")
        self.assertTrue(image.lower().endswith(os.path.basename(path).lower()), image)
        return program

    def close(self, program):
        program.key("alt+F4")
        self.assertEqual(program.wait_exit(), 0)

    def assert_shows(self, program, pick, what):
        if not program.wait_for(lambda: program.numbers() == pick):
            self.fail(f"{what}: shows {program.numbers()}, expected {pick}")

    def caption_icon_pixels(self, program):
        """How many strongly red pixels the caption's icon corner has (the icon is a red ball),
        once the caption is drawn."""
        self.assertTrue(program.wait_for(lambda: program.caption() in (ACTIVE_CAPTION, INACTIVE_CAPTION)),
                        f"the caption was never drawn: {program.caption()}")
        left, top, _, _ = program.dialog_rect()
        pixels = self.session.pixels((left, top, left + 24, top + 24))
        return sum(1 for r, g, b in pixels if r > 200 and g < 90 and b < 90)


class Start(ProgramTest):
    def test_fixed_clock_first_pick_and_the_presses_after_it(self):
        program = self.start()
        expected = replay(1000000000, 7)
        self.assertEqual(expected[0], ["3", "8", "9", "11", "19"])
        self.assertEqual(program.numbers(), expected[0], "the first pick is there at first sight")
        self.assertTrue(program.activate())  # the caption drawn as a user sees it
        self.session.screenshot(os.path.join(BUILD, "screenshot.png"), program.rects()[0])
        presses = [("click", lambda: program.click(IDC_CHANGE)), ("Return", lambda: program.key("Return"))] * 3
        for i, (name, press) in enumerate(presses, start=1):
            press()
            self.assert_shows(program, expected[i], f"{name} #{i}")
        self.close(program)

    def test_real_clock_seeds_the_first_pick(self):
        before = int(time.time())
        program = self.start(clock=None)
        first = program.numbers()
        after = int(time.time())
        self.assertEqual([int(n) for n in first], sorted({int(n) for n in first}), "ascending, distinct")
        self.assertTrue(1 <= int(first[0]) and int(first[-1]) <= 31)
        seconds = [s for s in range(before, after + 1) if replay(s, 1)[0] == first]
        self.assertTrue(seconds, f"{first} is no second's first pick between {before} and {after}")
        for press in range(1, 4):
            program.click(IDC_CHANGE)
            self.assertTrue(program.wait_for(lambda: any(replay(s, press + 1)[press] == program.numbers()
                                                         for s in seconds)),
                            f"press {press} shows {program.numbers()}")
        self.close(program)

    def test_same_second_same_picks_whatever_the_arguments(self):
        runs = []
        for args in [(), ("--seed", "5", "/?", "数字", "-")]:
            program = self.start(args=args, clock="2026-12-13 12:00:00")
            seen = [program.numbers()]
            for _ in range(3):
                before = len(seen)
                program.click(IDC_CHANGE)
                program.wait_for(lambda: program.numbers() != seen[before - 1])
                seen.append(program.numbers())
            self.close(program)
            runs.append(seen)
        self.assertEqual(runs[0], runs[1])
        self.assertEqual(runs[0], replay(1797163200, 4))


class Clock(ProgramTest):
    def test_the_seed_is_the_clock_modulo_2_32(self):
        # Either side of 2^31 seconds, where a 32-bit clock gives out, and of 2^32, where
        # the seed wraps to 0.
        for clock in ["2038-01-19 03:14:07", "2038-01-19 03:14:08", "2106-02-07 06:28:15", "2106-02-07 06:28:16"]:
            with self.subTest(clock):
                program = self.start(clock=clock)
                expected = replay(clock, 2)
                self.assertEqual(program.numbers(), expected[0], "first pick")
                program.click(IDC_CHANGE)
                self.assert_shows(program, expected[1], "a press")
                self.close(program)


class Instances(ProgramTest):
    def test_two_started_in_one_second_each_go_their_own_way(self):
        first, second = self.start(), self.start()
        expected = replay(1000000000, 3)
        left, top, right, _ = second.dialog_rect()
        second.move(left + (right - left) + 20, top)  # side by side, so a click finds each
        for program in (first, second):
            self.assertEqual(program.numbers(), expected[0], "the same first pick")
        for program, presses in ((first, 2), (second, 1)):
            for press in range(1, presses + 1):
                program.click(IDC_CHANGE)
                self.assert_shows(program, expected[press], f"press {press}")
        self.assertEqual(first.numbers(), expected[2], "the other's press changed nothing here")
        for program, other in ((first, second), (second, None)):
            self.close(program)
            if other:
                self.assertTrue(other.alive(), "closing one closed the other")
                self.assertEqual(other.numbers(), expected[1])


class Foreign(ProgramTest):
    """A Windows in English with no font that has Japanese letters, not even a stand-in."""
    FOREIGN = True

    def test_it_still_picks_and_closes(self):
        program = self.start()
        expected = replay(1000000000, 3)
        self.assertEqual(program.numbers(), expected[0])
        self.assertTrue(program.activate())
        self.session.screenshot(os.path.join(BUILD, "screenshot-foreign.png"), program.dialog_rect())
        program.click(IDC_CHANGE)
        self.assert_shows(program, expected[1], "a click")
        program.key("Return")
        self.assert_shows(program, expected[2], "Return")
        self.assertEqual(program.focus(), IDC_CHANGE)
        self.close(program)


class Input(ProgramTest):
    def test_nothing_but_the_close_command_ends_it(self):
        program = self.start()
        expected = replay(1000000000, 2)
        ignored = [
            ("Escape key", lambda: program.key("Escape")),
            ("IDOK command", lambda: program.command(1)),
            ("IDCANCEL command", lambda: program.command(2)),
            ("WM_CLOSE", program.send_close),
        ]
        for name, act in ignored:
            with self.subTest(name):
                act()
                program.settle()
                self.assertTrue(program.alive(), f"{name} ended the dialog")
                self.assertEqual(program.numbers(), expected[0], f"{name} changed the numbers")
        program.click(IDC_CHANGE)
        self.assert_shows(program, expected[1], "a press after them")
        self.close(program)

    def test_tab_keeps_the_focus_on_the_button(self):
        program = self.start()
        self.assertEqual(program.focus(), IDC_CHANGE, "focus at start")
        for keys in ["Tab", "Tab", "shift+Tab", "Tab"]:
            program.key(keys)
            program.settle()
            self.assertEqual(program.focus(), IDC_CHANGE, f"focus after {keys}")
        program.click(BOXES[1])
        self.assertTrue(program.wait_for(lambda: program.focus() == BOXES[1]), "a click puts the focus in a box")
        program.key("Tab")
        self.assertTrue(program.wait_for(lambda: program.focus() == IDC_CHANGE), "Tab from a box goes to the button")
        self.close(program)

    def test_the_focus_stays_on_the_button_after_a_press(self):
        program = self.start()
        expected = replay(1000000000, 4)
        presses = [("click", lambda: program.click(IDC_CHANGE)), ("Return", lambda: program.key("Return")),
                   ("Space", lambda: program.key("space"))]
        for i, (name, press) in enumerate(presses, start=1):
            press()
            self.assert_shows(program, expected[i], name)
            self.assertEqual(program.focus(), IDC_CHANGE, f"focus after {name}")
        self.close(program)

    def test_typed_text_stays_until_the_next_draw(self):
        program = self.start()
        expected = replay(1000000000, 2)
        program.click(BOXES[2])
        self.assertTrue(program.wait_for(lambda: program.focus() == BOXES[2]))
        program.key("End", "BackSpace", "BackSpace", "BackSpace")
        self.assertTrue(program.wait_for(lambda: program.numbers()[2] == ""), "an emptied box")
        program.type("x7")
        self.assertTrue(program.wait_for(lambda: program.numbers()[2] == "x7"), program.numbers())
        shown = program.numbers()
        self.assertEqual(shown[:2] + shown[3:], expected[0][:2] + expected[0][3:], "other boxes untouched")
        program.click(BOXES[0])
        program.settle()
        self.assertEqual(program.numbers(), shown, "the text stays when the focus leaves")
        program.key("Return")
        self.assert_shows(program, expected[1], "the draw after typing")
        self.close(program)

    def test_close_commands_end_with_exit_code_0(self):
        def close_box(program):
            program.point_at_dialog()  # a new window takes a click only once it has had one
            _, top, right, _ = program.rects()[0]
            program.click_at(right - 12, top + 12)

        closers = [
            ("Alt+F4", lambda program: program.key("alt+F4")),
            ("window menu", lambda program: (program.key("alt+space"), program.wait_for(program.shows_menu),
                                             program.key("c"))),
            ("caption close box", close_box),
        ]
        for name, close in closers:
            with self.subTest(name):
                program = self.start()
                close(program)
                self.assertEqual(program.wait_exit(), 0, name)


class Variants(ProgramTest):
    """Program files built from the same sources with one resource left out."""

    def test_without_the_dialog_it_ends_at_once_with_1(self):
        program = self.session.launch(exe("tests/e2e/tessavro-no-dialog.exe"), clock=FIXED)
        self.addCleanup(program.kill)
        deadline = time.monotonic() + 30 * SCALE
        while program.process.poll() is None and time.monotonic() < deadline:
            self.assertIsNone(program.find(100), "a window appeared")
        self.assertEqual(program.wait_exit(), 1)
        self.assertIsNone(program.find(0), "a window appeared")

    def test_without_a_picture_it_runs_without_that_picture(self):
        full = self.start()
        icon_red = self.caption_icon_pixels(full)
        self.assertGreater(icon_red, 10, "the full program shows its icon")
        self.assertTrue(full.has_logo())
        self.close(full)
        cases = [("tessavro-no-icon.exe", False, True), ("tessavro-no-logo.exe", True, False)]
        for name, icon, logo in cases:
            with self.subTest(name):
                program = self.start(exe("tests/e2e/" + name))
                self.assertEqual(program.numbers(), ["3", "8", "9", "11", "19"])
                self.assertEqual(self.caption_icon_pixels(program) > 10, icon, "icon in the caption")
                self.assertEqual(program.has_logo(), logo, "logo")
                program.click(IDC_CHANGE)
                self.assert_shows(program, replay(1000000000, 2)[1], "a press")
                self.close(program)


class Monkey(ProgramTest):
    """Thousands of random clicks and keys; after each, the dialog must be what a
    model of it says: the same sequence of picks, the focus where it should be,
    and typing changing nothing but the box it goes into."""

    KINDS = ["button", "box", "logo", "background", "outside", "Escape", "Return", "Tab",
             "space", "digit", "letter", "BackSpace", "text"]
    WEIGHTS = [12, 10, 4, 6, 2, 6, 8, 5, 6, 10, 8, 8, 6]

    def test_random_use(self):
        seed = int(os.environ.get("TESSAVRO_MONKEY_SEED", random.randrange(2 ** 32)))
        count = int(os.environ.get("TESSAVRO_MONKEY_EVENTS", 4000))
        # A time budget, where one is set, may end it sooner.
        budget = float(os.environ.get("TESSAVRO_MONKEY_SECONDS", "inf"))
        print(f"\nmonkey seed {seed} (TESSAVRO_MONKEY_SEED), up to {count} events in {budget} s",
              file=sys.stderr, flush=True)
        started = time.monotonic()
        rng = random.Random(seed)
        program = self.start()
        picks = replay(1000000000, count + 1)
        rects = program.rects()
        left, top, right, bottom = rects[0]
        controls = [rects[i] for i in [IDC_LOGO, IDC_CHANGE] + BOXES]
        drawn, focus, shown, log = 0, IDC_CHANGE, program.numbers(), []
        last_box_click = (None, 0.0)  # which box was clicked last, and when

        def inside(rect, inset=3):
            return rng.randrange(rect[0] + inset, rect[2] - inset), rng.randrange(rect[1] + inset, rect[3] - inset)

        def background():
            while True:
                x, y = rng.randrange(left + 4, right - 4), rng.randrange(top + 26, bottom - 4)
                if not any(c[0] - 2 <= x < c[2] + 2 and c[1] - 2 <= y < c[3] + 2 for c in controls):
                    return x, y

        def outside():
            while True:
                x, y = rng.randrange(0, 1024), rng.randrange(0, 768)
                if not (left - 8 <= x < right + 8 and top - 8 <= y < bottom + 8):
                    return x, y

        done = 0
        for n in range(count):
            if time.monotonic() - started > budget:
                break
            done += 1
            kind = rng.choices(self.KINDS, self.WEIGHTS)[0]
            draws = typing = False
            if kind == "button":
                program.click_at(*inside(rects[IDC_CHANGE]))
                draws, focus = True, IDC_CHANGE
            elif kind == "box":
                box = rng.choice(BOXES)
                program.click_at(*inside(rects[box]))
                # A second click on a box soon after the first may count as a
                # double click, which selects text but, in a box that lost the
                # focus meanwhile, does not take it back: either focus is right.
                maybe_double = last_box_click[0] == box and time.monotonic() - last_box_click[1] < 1.0
                last_box_click = (box, time.monotonic())
                if maybe_double:
                    program.settle()
                    if program.focus() in (box, focus):
                        focus = program.focus()
                else:
                    focus = box
                kind = f"box {box - BOXES[0] + 1}"
            elif kind in ("logo", "background"):
                program.click_at(*(inside(rects[IDC_LOGO]) if kind == "logo" else background()))
            elif kind == "outside":
                # The dialog may lose the keyboard to the screen behind it; like a
                # person, the next key first clicks it back (on its background).
                program.click_at(*outside())
            elif kind in ("Escape", "Return", "Tab", "space", "BackSpace"):
                program.key(kind)
                draws = kind == "Return" or (kind == "space" and focus == IDC_CHANGE)
                typing = kind in ("space", "BackSpace") and focus != IDC_CHANGE
                if kind == "Tab":
                    focus = IDC_CHANGE
            else:
                alphabet = {"digit": "0123456789", "letter": "abcxyz", "text": "0123456789abz"}[kind]
                text = "".join(rng.choice(alphabet) for _ in range(rng.randint(1, 3) if kind == "text" else 1))
                program.type(text)
                typing, kind = focus != IDC_CHANGE, f"{kind} {text!r}"
            log.append(f"#{n} {kind}")

            def fail(message):
                self.fail(f"seed {seed}, event #{n} ({kind}): {message}; events before: {log[-8:-1]}")

            if self.session.driver.poll() is not None or program.process.poll() is not None:
                fail("the program or the driver ended")
            if draws:
                drawn += 1
                if not program.wait_for(lambda: program.numbers() == picks[drawn]):
                    fail(f"draw {drawn} shows {program.numbers()}, expected {picks[drawn]}")
                shown = picks[drawn]
            else:
                # A click outside goes to no window of the program: nothing to wait for, and the
                # next event may then find the dialog inactive, as a person's may.
                if kind != "outside":
                    program.settle()
                now = program.numbers()
                changed = {BOXES[k] for k in range(5) if now[k] != shown[k]}
                if changed - ({focus} if typing else set()):
                    fail(f"boxes changed from {shown} to {now} without a draw")
                shown = now
            if kind != "outside" and program.focus() != focus:
                fail(f"the focus is on {program.focus()}, expected {focus}")

        self.assertTrue(program.alive())
        elapsed = time.monotonic() - started
        print(f"monkey: seed {seed}, {done} events, {drawn} draws in {elapsed:.0f} s ({done / elapsed:.1f} events/s)",
              file=sys.stderr, flush=True)
        program.key("alt+space")
        self.assertTrue(program.wait_for(program.shows_menu), "the window menu did not open")
        program.key("c")
        self.assertEqual(program.wait_exit(), 0)


if __name__ == "__main__":
    BUILD, PICKS = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    unittest.main(verbosity=2)
