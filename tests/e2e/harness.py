"""Runs the built program on Wine under the tests' X display and watches it from outside.

The program runs as its own process; a driver program (driver.exe) reads its
window across processes, and the X server's XTEST extension gives it real mouse and
keyboard input.
"""
import calendar
import os
import select
import subprocess
import time

from xinput import XInput

HERE = os.path.dirname(os.path.abspath(__file__))
RUN = os.path.join(HERE, "..", "wine", "run.sh")
ENV_SH = os.path.join(HERE, "..", "wine", "env.sh")
SETUP = os.path.join(HERE, "..", "wine", "setup.sh")

IDC_CHANGE, IDC_LOGO, IDC_NUMBER1 = 1024, 1088, 1152
BOXES = [IDC_NUMBER1 + k for k in range(5)]

# Under emulation the same steps run several times slower: every wait is stretched by this.
SCALE = float(os.environ.get("TESSAVRO_TIME_SCALE", "1"))

# How long Wine's desktop process may take to come up, stretched like every wait.
DESKTOP_SECONDS = 60

# Wine's own caption colours, which the tests' prefixes keep.
ACTIVE_CAPTION, INACTIVE_CAPTION = (50, 150, 250), (128, 128, 128)


def seconds_since_1970(clock):
    """'YYYY-MM-DD hh:mm:ss' (UTC) as whole seconds since 1970."""
    return calendar.timegm(time.strptime(clock, "%Y-%m-%d %H:%M:%S"))


class Session:
    """One Wine environment of a build tree, with the driver running in it."""

    def __init__(self, build, foreign=False):
        """foreign: a Wine in English without Japanese fonts, in a prefix of its own."""
        self.build = os.path.abspath(build)
        self.foreign = foreign
        self.env = dict(os.environ, TESSAVRO_BUILD=self.build)
        self.env.pop("TESSAVRO_CLOCK", None)
        self.env.pop("TESSAVRO_FOREIGN", None)
        if foreign:
            self.env["TESSAVRO_FOREIGN"] = "1"
        subprocess.run([SETUP, self.build], env=self.env, check=True)
        shell = f'. "{ENV_SH}" "{self.build}" >/dev/null && echo "$DISPLAY"'
        self.env["DISPLAY"] = display = subprocess.run(["bash", "-c", shell], env=self.env, capture_output=True,
                                                       text=True, check=True).stdout.strip()
        self.current = None  # the handle of the dialog the driver looks at
        self.input = XInput(display)
        driver = os.path.join(self.build, "tests", "e2e", "driver.exe")
        # Wine's service processes may outlive the driver and keep what it writes to open;
        # a log of its own keeps them off the test runner's output.
        self.log_path = os.path.join(self.build, "wine-state", "driver-foreign.log" if foreign else "driver.log")
        with open(self.log_path, "w") as log:
            self.driver = subprocess.Popen([RUN, driver], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                           stderr=log, env=self.env, text=True, encoding="utf-8")
        try:
            # Wine's desktop process starts with the first program that needs it and
            # ends a while after the last one; a program that started it can hang as
            # it ends. The driver starts it and, as long as it runs, keeps it. Under
            # load its start has taken more than 10 s.
            wait = DESKTOP_SECONDS * SCALE
            if self.ask(f"desktop {int(wait * 1000)}", seconds=DESKTOP_SECONDS + 30) != "1":
                raise RuntimeError("Wine's desktop process did not start")
        except BaseException:
            self.close()
            raise

    def close(self):
        self.input.close()
        self.driver.stdin.close()
        try:
            self.driver.wait(timeout=10 * SCALE)
        except subprocess.TimeoutExpired:
            self.driver.kill()
            self.driver.wait()

    def ask(self, line, seconds=30):
        """Sends the driver one command and returns its answer; fails after that many
        seconds (stretched like every wait) or if the driver ends."""
        self.driver.stdin.write(line + "\n")
        self.driver.stdin.flush()
        ready, _, _ = select.select([self.driver.stdout], [], [], seconds * SCALE)
        answer = self.driver.stdout.readline() if ready else None
        if not answer:
            with open(self.log_path, errors="replace") as log:
                said = log.read()[-2000:]
            what = "did not answer" if answer is None else "died answering"
            raise RuntimeError(f"the driver {what} {line!r}; its log ends:\n{said}")
        return answer.rstrip("\r\n")

    def launch(self, exe, args=(), clock=None):
        """Starts a program; clock 'YYYY-MM-DD hh:mm:ss' (UTC) stops its clock there."""
        env = dict(self.env)
        if clock:
            env["TESSAVRO_CLOCK"] = str(seconds_since_1970(clock))
        process = subprocess.Popen([RUN, exe, *args], env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return Program(self, process)

    def screenshot(self, path, rect=None):
        """Saves the screen, or the rectangle (left, top, right, bottom) of it, as PNG."""
        command = ["import", "-window", "root"]
        if rect:
            left, top, right, bottom = rect
            command += ["-crop", f"{right - left}x{bottom - top}+{left}+{top}", "+repage"]
        subprocess.run(command + [path], env=self.env, check=True)

    def pixels(self, rect):
        """The screen's pixels in rect as (r, g, b) tuples, row by row."""
        left, top, right, bottom = rect
        raw = subprocess.run(["import", "-window", "root", "-crop",
                              f"{right - left}x{bottom - top}+{left}+{top}", "-depth", "8", "rgb:-"],
                             env=self.env, capture_output=True, check=True).stdout
        return [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]


class Program:
    """A running program and its dialog, as seen from outside."""

    def __init__(self, session, process):
        self.session = session
        self.process = process
        self.rect = None
        self.handle = None
        self.window = None  # its X window

    def find(self, wait_ms=30000):
        """Waits for a new dialog, shown and ready for input; returns its Windows process's image path,
        or None."""
        answer = self.session.ask(f"find {int(wait_ms * SCALE)}", seconds=wait_ms / 1000 + 30)
        if answer == "none":
            return None
        self.handle, _, image = answer.split(" ", 2)
        self.session.current = self.handle
        return image

    def ask(self, line):
        """Asks the driver about this program's dialog."""
        if self.session.current != self.handle:
            self.session.ask(f"use {self.handle}")
            self.session.current = self.handle
        return self.session.ask(line)

    def move(self, x, y):
        """Moves the dialog's top left corner to x, y on the screen."""
        self.ask(f"move {x} {y}")
        self.rect = None

    def numbers(self):
        return self.ask("numbers").split("|")

    def focus(self):
        return int(self.ask("focus"))

    def alive(self):
        return self.ask("alive") == "1"

    def has_logo(self):
        return self.ask("logo") == "1"

    def activate(self):
        """Makes the dialog the active window and waits until its caption is drawn so."""
        return self.ask("activate") == "1" and self.wait_for(lambda: self.caption() == ACTIVE_CAPTION)

    def caption(self):
        """The colour of the caption between its title and its close box, once that patch is
        all of one colour; None while it still shows what lay under the dialog."""
        left, top, right, _ = self.dialog_rect()
        patch = set(self.session.pixels((right - 40, top + 6, right - 25, top + 18)))
        return patch.pop() if len(patch) == 1 else None

    def command(self, ident):
        self.ask(f"command {ident}")

    def send_close(self):
        self.ask("close")

    def rects(self):
        rects = {}
        for item in self.ask("rects").strip(";").split(";"):
            ident, *box = (int(v) for v in item.split())
            rects[ident] = tuple(box)
        return rects

    def dialog_rect(self):
        """The dialog's screen rectangle; it never moves, so it is asked for once."""
        if self.rect is None:
            self.rect = self.rects()[0]
        return self.rect

    def centre(self, ident):
        left, top, right, bottom = self.rects()[ident]
        return (left + right) // 2, (top + bottom) // 2

    def click_at(self, x, y):
        self.session.input.click(x, y)

    def click(self, ident):
        self.click_at(*self.centre(ident))

    def takes_keys(self):
        """Whether a key goes to this dialog now: Wine hands a key to its foreground window,
        once the X server has handed it to one of Wine's windows, the one with the keyboard
        focus, or while the root has that, the one under the pointer."""
        if self.window is None:
            self.window = int(self.ask("xwindow"))
        return self.session.input.keyboard_window() == self.window and self.ask("foreground") == "1"

    def point_at_dialog(self):
        """With no window manager, Wine gives the X keyboard focus to a dialog a while after
        it is shown, or when it is clicked. Unless the dialog takes keys already, clicks its
        own background, as a person does, and waits until it does."""
        if self.takes_keys():
            return
        left, _, _, bottom = self.dialog_rect()
        self.click_at(left + 6, bottom - 6)
        if not self.wait_for(self.takes_keys):
            raise RuntimeError("the dialog was clicked and still takes no keys")

    def key(self, *names):
        self.point_at_dialog()
        self.session.input.key(*names)

    def type(self, text):
        self.point_at_dialog()
        self.session.input.type(text)

    def wait_for(self, condition, timeout=5.0):
        """Polls until condition() holds; returns whether it did."""
        deadline = time.monotonic() + timeout * SCALE
        while True:
            if condition():
                return True
            if time.monotonic() > deadline:
                return False
            time.sleep(0.005)

    def settle(self):
        """Waits until the program has handled all input sent to it so far, where that input
        must change nothing: a Pause key, which a dialog ignores, follows it, and the driver
        waits for the dialog to have handled everything before that."""
        self.key("Pause")
        if self.ask("handled") != "1":
            raise RuntimeError("the dialog did not handle its input in time")

    def shows_menu(self):
        return self.ask("menu") == "1"

    def wait_exit(self, timeout=30):
        return self.process.wait(timeout=timeout * SCALE)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
