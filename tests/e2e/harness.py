"""Runs the built program on Wine under the tests' X display and watches it from outside.

The program runs as its own process; a driver program (driver.exe) reads its
window across processes, and xdotool gives it real X mouse and keyboard input.
"""
import os
import subprocess
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RUN = os.path.join(HERE, "..", "wine", "run.sh")
ENV_SH = os.path.join(HERE, "..", "wine", "env.sh")
SETUP = os.path.join(HERE, "..", "wine", "setup.sh")

IDC_CHANGE, IDC_LOGO, IDC_NUMBER1 = 1024, 1088, 1152
BOXES = [IDC_NUMBER1 + k for k in range(5)]


class Session:
    """One Wine environment of a build tree, with the driver running in it."""

    def __init__(self, build):
        self.build = os.path.abspath(build)
        subprocess.run([SETUP, self.build], check=True)
        shell = f'. "{ENV_SH}" "{self.build}" >/dev/null && echo "$DISPLAY"'
        display = subprocess.run(["bash", "-c", shell], capture_output=True, text=True,
                                 check=True).stdout.strip()
        self.env = dict(os.environ, TESSAVRO_BUILD=self.build, DISPLAY=display)
        self.env.pop("TESSAVRO_FAKETIME", None)
        self.pointer = None
        driver = os.path.join(self.build, "tests", "e2e", "driver.exe")
        self.driver = subprocess.Popen([RUN, driver], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                       env=self.env, text=True, encoding="utf-8")
        # Wine's desktop process starts with the first program that needs it and
        # ends a while after the last one; a program that started it can hang as
        # it ends. The driver starts it and, as long as it runs, keeps it.
        if self.ask("desktop") != "1":
            raise RuntimeError("Wine's desktop process did not start")

    def close(self):
        self.driver.stdin.close()
        self.driver.wait(timeout=30)

    def ask(self, line):
        self.driver.stdin.write(line + "\n")
        self.driver.stdin.flush()
        answer = self.driver.stdout.readline()
        if not answer:
            raise RuntimeError(f"the driver died answering {line!r}")
        return answer.rstrip("\r\n")

    def launch(self, exe, args=(), clock=None):
        """Starts a program; clock 'YYYY-MM-DD hh:mm:ss' (UTC) stops its clock there."""
        env = dict(self.env)
        if clock:
            env["TESSAVRO_FAKETIME"] = clock
        process = subprocess.Popen([RUN, exe, *args], env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return Program(self, process)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True)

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
        self.clicked = False
        self.rect = None

    def find(self, wait_ms=30000):
        """Waits for the dialog; returns its Windows process's image path, or None."""
        answer = self.session.ask(f"find {wait_ms}")
        if answer == "none":
            return None
        return answer.split(" ", 2)[2]

    def numbers(self):
        return self.session.ask("numbers").split("|")

    def focus(self):
        return int(self.session.ask("focus"))

    def alive(self):
        return self.session.ask("alive") == "1"

    def has_logo(self):
        return self.session.ask("logo") == "1"

    def command(self, ident):
        self.session.ask(f"command {ident}")

    def send_close(self):
        self.session.ask("close")

    def rects(self):
        rects = {}
        for item in self.session.ask("rects").strip(";").split(";"):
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
        self.session.xdotool("mousemove", str(x), str(y), "click", "1")
        self.session.pointer = (x, y)
        self.clicked = True

    def click(self, ident):
        self.click_at(*self.centre(ident))

    def point_at_dialog(self):
        """With no window manager, X gives the keyboard to the window under the
        pointer, and to a new window only once it has been clicked. Clicks the
        dialog's own background once per program, and rests the pointer there."""
        left, top, right, bottom = self.dialog_rect()
        spot = (left + 6, bottom - 6)
        pointer = self.session.pointer
        if not self.clicked:
            self.click_at(*spot)
            time.sleep(0.2)
        elif not (pointer and left <= pointer[0] < right and top <= pointer[1] < bottom):
            self.session.xdotool("mousemove", str(spot[0]), str(spot[1]))
            self.session.pointer = spot
            time.sleep(0.2)

    def key(self, *names):
        self.point_at_dialog()
        self.session.xdotool("key", "--clearmodifiers", *names)

    def type(self, text):
        self.point_at_dialog()
        self.session.xdotool("type", "--delay", "20", text)

    def wait_for(self, condition, timeout=5.0):
        """Polls until condition() holds; returns whether it did."""
        deadline = time.monotonic() + timeout
        while True:
            if condition():
                return True
            if time.monotonic() > deadline:
                return False
            time.sleep(0.02)

    def settle(self, seconds=0.15):
        """Gives the program time to take input whose effect is to change nothing."""
        time.sleep(seconds)

    def wait_exit(self, timeout=30):
        return self.process.wait(timeout=timeout)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
