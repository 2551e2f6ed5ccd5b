"""The browsers the page is tested in, one class an engine, all with the same methods,
so that a test asks what a browser can do, never which one it is:

    browser = Chromium.start("Asia/Tokyo", "ja", folder)
    browser = Chromium.start("Asia/Tokyo", "ja", folder, clock_shift=86400)  # a day ahead
    browser = Chromium.start("Asia/Tokyo", "ja", folder, text=2, dark=True)   # as a phone set so
    browser.set_time_zone("Europe/Berlin")    # where overrides_time_zone
    browser.get(url)
    pdf = browser.print_pdf()                 # where prints_pdf
    text = browser.read_clipboard()           # where reads_clipboard
    browser.quit()

Each browser and its driver run in a folder of their own, given to start, which holds
their profile and stands for their TMPDIR and HOME: quit removes it. An engine's
`lacks` says which of CAPABILITIES it has not, and why; each is also a flag."""
import base64
import json
import os
import pathlib
import shutil
import signal
import subprocess
import time
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service as ChromeService
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.common.print_page_options import PrintOptions
from selenium.webdriver.remote.remote_connection import RemoteConnection
from selenium.webdriver.webkitgtk.service import Service as WebKitService

import bidi

CAPABILITIES = ("lists_requests", "lists_workers", "accessible_names", "zooms", "overrides_time_zone", "prints_pdf",
                "reads_clipboard", "shares", "reads_app_manifest", "tabs_to_date_fields")
START_SECONDS = 60  # a start has taken over ten seconds on a machine busy with other work
WALL_CLOCK = None  # tests/wall_clock.c built for the host, which shifts a browser's clock
SCRIPT_SECONDS = 10
WIDTH, HEIGHT = 1280, 1400
A4 = (21.0, 29.7)  # cm
# The default sizes of text in CSS px that text scales: proportional, and monospace.
FONT_PX, MONOSPACE_PX = 16, 13
READ_CLIPBOARD_JS = "return navigator.clipboard.readText()"
# Selenium would wait for ever on a browser that never answers.
RemoteConnection.set_timeout(START_SECONDS)


class Browser:
    name = ""
    lacks = {}  # capability: why not

    def __init_subclass__(cls):
        super().__init_subclass__()
        unknown = set(cls.lacks) - set(CAPABILITIES)
        assert not unknown, f"{cls.__name__} lacks unknown capabilities {unknown}"
        for capability in CAPABILITIES:
            setattr(cls, capability, capability not in cls.lacks)

    @classmethod
    def fits(cls, folder):
        """Whether a browser can run in folder, however deep."""
        return True

    @classmethod
    def prepare(cls, scratch):
        """Sets up, in scratch, what every browser of the engine shares in a run."""

    @classmethod
    def release(cls):
        """Ends what prepare started."""

    @classmethod
    def start(cls, zone, lang, folder, clock_shift=None, text=1, dark=False):
        """A browser with TZ=zone, preferring language lang, at WIDTH × HEIGHT; its wall
        clock, and its driver's, clock_shift seconds from the real one if given; its
        default text sizes text times the engine's own (at 2 a body of 32 px rather than
        16, as a phone's setting for larger text gives, the CSS width as it was); with
        dark, its pages see prefers-color-scheme: dark."""
        browser = cls()
        browser.zone, browser.lang, browser.folder, browser.clock_shift = zone, lang, folder, clock_shift
        browser.text, browser.dark = text, dark
        browser.time_zone = zone
        browser.driver = None
        try:
            for name in ("tmp", "home"):
                os.makedirs(os.path.join(folder, name))
            browser._start()
            browser.driver.set_script_timeout(SCRIPT_SECONDS)
            browser.set_viewport(WIDTH, HEIGHT)
        except BaseException:
            browser.quit()
            raise
        return browser

    def environment(self, **more):
        """The driver's and browser's environment: all they write goes into the folder."""
        home = os.path.join(self.folder, "home")
        if self.clock_shift is not None:
            more.update(LD_PRELOAD=WALL_CLOCK, TESSAVRO_CLOCK_SHIFT=str(self.clock_shift))
        return dict(os.environ, TZ=self.zone, TMPDIR=os.path.join(self.folder, "tmp"), HOME=home,
                    XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                    XDG_DATA_HOME=os.path.join(home, ".local", "share"), **more)

    def quit(self):
        """Ends the browser and its driver, whatever state they are in, and removes the folder."""
        try:
            if self.driver is not None:
                self._stop()
        finally:
            self.driver = None
            shutil.rmtree(self.folder, ignore_errors=True)

    def set_time_zone(self, zone):
        """The time zone of pages opened from now on, and of their workers: zone, or
        None for the browser's own (TZ)."""
        if not self.overrides_time_zone:
            raise NotImplementedError(self.lacks["overrides_time_zone"])
        if (zone or self.zone) != self.time_zone:
            self._override_time_zone(zone)
            self.time_zone = zone or self.zone

    # What Selenium's drivers and bidi.Firefox share.
    def get(self, url):
        self.driver.get(url)

    def execute_script(self, script, *args):
        return self.driver.execute_script(script, *args)

    def find_element(self, by, value):
        return self.driver.find_element(by, value)

    def save_screenshot(self, path):
        self.driver.save_screenshot(path)

    def press_keys(self, keys):
        """Keys pressed with the focus where it is."""
        ActionChains(self.driver).send_keys(keys).perform()

    def requests(self):
        """The addresses the page asked for since the last call."""
        raise NotImplementedError(self.lacks["lists_requests"])

    def workers(self):
        """The page's dedicated workers that are running."""
        raise NotImplementedError(self.lacks["lists_workers"])

    def print_pdf(self):
        """The page printed to PDF, as its bytes: A4 portrait, with print media, the
        driver's margins (1 cm) and no backgrounds."""
        raise NotImplementedError(self.lacks["prints_pdf"])

    def read_clipboard(self):
        """The text the clipboard holds."""
        raise NotImplementedError(self.lacks["reads_clipboard"])

    def app_manifest(self):
        """The page's web app manifest as the browser read it: its address, the errors of
        its parse, its fields, and the reasons it would not install the page."""
        raise NotImplementedError(self.lacks["reads_app_manifest"])


def _kill_group(process):
    """Ends a driver started in a session of its own, and all it started."""
    if process is None:
        return
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        pass


def _running(pid):
    """Whether a process not our child is there and not yet ended."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


class DriverService(Browser):
    """An engine that Selenium drives through a driver service of its own."""

    def _stop(self):
        try:
            self.driver.quit()
        finally:
            _kill_group(self.service.process)

    @property
    def pid(self):
        return self.service.process.pid


class Chromium(DriverService):
    name = "chromium"
    lacks = {"shares": "Chromium has no Web Share on Linux; turned on (--enable-features=WebShare), a share "
                       "crashed the tab"}
    FLAGS = ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             f"--window-size={WIDTH},{HEIGHT}"]

    @classmethod
    def fits(cls, folder):
        # Chromium's socket for its single instance is made in TMPDIR, and a socket's
        # path has room for 107 bytes.
        return len(os.path.join(folder, "tmp", "org.chromium.Chromium.XXXXXX", "SingletonSocket")) <= 107

    def _start(self):
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        profile = os.path.join(self.folder, "profile")
        # --accept-lang sets navigator.languages; --lang does not, headless.
        flags = [f"--user-data-dir={profile}", f"--lang={self.lang}", f"--accept-lang={self.lang}"]
        for flag in self.FLAGS + flags + (["--force-dark-mode"] if self.dark else []):
            options.add_argument(flag)
        options.add_experimental_option("prefs", {
            "intl.accept_languages": self.lang,
            "webkit.webprefs.default_font_size": round(FONT_PX * self.text),
            "webkit.webprefs.default_fixed_font_size": round(MONOSPACE_PX * self.text)})
        options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
        # chromedriver makes its scoped_dir in TMPDIR.
        self.service = ChromeService("/usr/bin/chromedriver", env=self.environment(),
                                     popen_kw={"start_new_session": True})
        try:
            self.driver = webdriver.Chrome(service=self.service, options=options)
        except BaseException:
            _kill_group(self.service.process if hasattr(self.service, "process") else None)
            raise

    def set_viewport(self, width, height, scale=1):
        if scale != 1:
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                        {"width": width, "height": height, "deviceScaleFactor": scale,
                                         "mobile": False})
        else:
            self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
            self.driver.set_window_size(width, height)

    def _override_time_zone(self, zone):
        self.driver.execute_cdp_cmd("Emulation.setTimezoneOverride", {"timezoneId": zone or ""})

    def requests(self):
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] in ("Network.requestWillBeSent", "Network.webSocketCreated"):
                urls.append(message["params"].get("request", message["params"]).get("url"))
        return urls

    def workers(self):
        return [target["targetId"] for target in self.driver.execute_cdp_cmd("Target.getTargets", {})["targetInfos"]
                if target["type"] == "worker"]

    def app_manifest(self):
        read = self.driver.execute_cdp_cmd("Page.getAppManifest", {})
        installability = self.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"]
        return {"url": read["url"], "errors": read["errors"], "manifest": read.get("manifest"),
                "installability": [error["errorId"] for error in installability]}

    def print_pdf(self):
        options = PrintOptions()
        options.page_width, options.page_height = A4
        return base64.b64decode(self.driver.print_page(options))

    def read_clipboard(self):
        # Granted for the read alone, so that the page writes as it would for a player.
        self.driver.execute_cdp_cmd("Browser.grantPermissions",
                                    {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        try:
            return self.execute_script(READ_CLIPBOARD_JS)
        finally:
            self.driver.execute_cdp_cmd("Browser.resetPermissions", {})


class Firefox(Browser):
    name = "firefox"
    lacks = {"accessible_names": "WebDriver BiDi gives no accessible names: the axe audit checks them instead",
             "reads_app_manifest": "WebDriver BiDi gives no web app manifest as Firefox read it",
             "shares": "Firefox has no Web Share on Linux; turned on (dom.webshare.enabled), it refuses every share "
                       "as not supported"}
    # Firefox sizes text by language group: the page's Japanese, and its English (the
    # group of a page without a language too). Their defaults: proportional, monospace.
    FONT_GROUPS = {"ja": (FONT_PX, FONT_PX), "x-western": (FONT_PX, MONOSPACE_PX)}

    def _start(self):
        # readText asks the user to paste unless the page wrote the clipboard itself.
        prefs = {"dom.events.testing.asyncClipboard": True}
        for group, (proportional, monospace) in self.FONT_GROUPS.items():
            prefs[f"font.size.variable.{group}"] = round(proportional * self.text)
            prefs[f"font.size.monospace.{group}"] = round(monospace * self.text)
        if self.dark:
            prefs["layout.css.prefers-color-scheme.content-override"] = 0
        self.driver = bidi.Firefox(self.folder, self.environment(), self.lang, prefs, timeout=START_SECONDS)

    def _stop(self):
        self.driver.quit()

    @property
    def pid(self):
        return self.driver.pid

    def set_viewport(self, width, height, scale=1):
        self.driver.set_viewport(width, height, scale)

    def _override_time_zone(self, zone):
        self.driver.set_time_zone(zone)

    def press_keys(self, keys):
        self.driver.send_keys_to_page(keys)

    def requests(self):
        return self.driver.requests()

    def workers(self):
        return self.driver.workers()

    def print_pdf(self):
        return self.driver.print_pdf(*A4)

    def read_clipboard(self):
        return self.execute_script(READ_CLIPBOARD_JS)


class WebKitGTK(DriverService):
    """MiniBrowser by WebKitWebDriver. It will not run headless: the run gets an X server
    of its own. It takes its language from the locale, which must exist: the run makes
    its own."""
    name = "webkitgtk"
    lacks = {
        "lists_requests": "WebKitWebDriver lists no requests: the policy's refusals are checked instead",
        "lists_workers": "WebKitWebDriver lists no workers",
        "zooms": "WebKitWebDriver can neither zoom nor set the pixel ratio",
        "overrides_time_zone": "WebKitWebDriver has no time-zone override: a browser for each zone, by TZ",
        "reads_app_manifest": "WebKitGTK's driver gives no web app manifest as WebKit read it",
        "prints_pdf": "WebKitWebDriver has no print command: it answers /print as an unknown command",
        "tabs_to_date_fields": "WebKitGTK's Tab passes over date-and-time fields, a tabindex too: they take the "
                               "focus by a click",
    }
    MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
    SCREEN = (1400, 1500)  # the X server's and the window's: a frame of WIDTH × HEIGHT fits under the toolbar
    # MiniBrowser's window goes no narrower than 447 px, so every page opens in a frame of
    # the size asked for, in a page of the browser's own; a resize is the frame's, and
    # leaves the page open. The frame has the focus, as a window's page does.
    FRAME_HTML = """<!doctype html>
<meta charset="utf-8">
<style>html, body { margin: 0; overflow: hidden; } iframe { display: block; border: 0; }</style>
<iframe id="frame"></iframe>
<script>
const asked = new URLSearchParams(location.search), frame = document.getElementById("frame");
frame.style.width = asked.get("width") + "px";
frame.style.height = asked.get("height") + "px";
frame.src = asked.get("url");
frame.focus();
</script>
"""
    RESIZE_JS = """const frame = document.getElementById("frame");
frame.style.width = arguments[0] + "px";
frame.style.height = arguments[1] + "px";"""
    LOCALES = {"ja": "ja_JP.UTF-8", "en": "en_US.UTF-8"}
    display = locales = xvfb = None

    @classmethod
    def prepare(cls, scratch):
        cls.locales = os.path.join(scratch, "locale")
        os.mkdir(cls.locales)
        for locale in cls.LOCALES.values():
            made = subprocess.run(["localedef", "-i", locale.split(".")[0], "-f", "UTF-8",
                                   os.path.join(cls.locales, locale)], capture_output=True, text=True, timeout=120)
            if made.returncode != 0:
                raise RuntimeError(f"localedef of {locale} failed: {made.stdout}{made.stderr}")
        # Xvfb picks a free display and writes its number to the pipe once it is ready.
        # It is started out of the run's process tree, by a shell that leaves it, so that
        # a kill of the tree (CTest's, at a timeout) does not end it before it can remove
        # its socket in /tmp: the run's watchdog ends it, as release does, by SIGTERM.
        ready, told = os.pipe()
        try:
            started = subprocess.run(
                ["/bin/sh", "-c", f'setsid Xvfb -displayfd {told} -screen 0 {cls.SCREEN[0]}x{cls.SCREEN[1]}x24 '
                                  f'-nolisten tcp </dev/null >/dev/null 2>"$1" & echo $!',
                 "sh", os.path.join(scratch, "xvfb.log")],
                pass_fds=[told], capture_output=True, text=True, timeout=START_SECONDS)
            os.close(told)
            told = None
            cls.xvfb = int(started.stdout)
            display = b""
            deadline = time.monotonic() + START_SECONDS
            os.set_blocking(ready, False)
            while not display.endswith(b"\n"):
                if not _running(cls.xvfb) or time.monotonic() > deadline:
                    raise RuntimeError(f"Xvfb did not start within {START_SECONDS} s: see {scratch}/xvfb.log")
                try:
                    display += os.read(ready, 16)
                except BlockingIOError:
                    time.sleep(0.05)
            cls.display = ":" + display.decode().strip()
        except BaseException:
            cls.release()
            raise
        finally:
            os.close(ready)
            if told is not None:
                os.close(told)

    @classmethod
    def release(cls):
        xvfb, cls.xvfb = cls.xvfb, None
        if xvfb is None:
            return
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.kill(xvfb, sig)
            except ProcessLookupError:
                return
            deadline = time.monotonic() + 10
            while _running(xvfb) and time.monotonic() < deadline:
                time.sleep(0.05)

    def _start(self):
        locale = self.LOCALES["ja" if self.lang.startswith("ja") else "en"]
        # In a Japanese locale GTK would type through an X input method, and with none on
        # the display the driver's Shift is lost (T as t, : as ;): its own input method keeps it.
        env = self.environment(LANG=locale, LC_ALL=locale, LOCPATH=self.locales, DISPLAY=self.display,
                               GTK_IM_MODULE="gtk-im-context-simple")
        self.frame = pathlib.Path(self.folder, "frame.html")
        self.frame.write_text(self.FRAME_HTML)
        settings = os.path.join(self.folder, "settings.ini")
        with open(settings, "w") as file:
            file.write(f"[websettings]\ndefault-font-size={round(FONT_PX * self.text)}\n"
                       f"default-monospace-font-size={round(MONOSPACE_PX * self.text)}\n")
        options = webdriver.WebKitGTKOptions()
        options.binary_location = self.MINIBROWSER
        # Web Share is the embedder's to turn on, and MiniBrowser leaves it off: on, a
        # share from a click resolves, showing no sheet.
        for argument in ["--automation", f"--config={settings}", "--features=WebShare"] + (
                ["--dark-mode"] if self.dark else []):
            options.add_argument(argument)
        self.service = WebKitService("/usr/bin/WebKitWebDriver", env=env, popen_kw={"start_new_session": True})
        self.service.start()
        try:
            self.driver = webdriver.Remote(command_executor=self.service.service_url, options=options)
        except BaseException:
            _kill_group(self.service.process)
            raise
        self.driver.set_window_size(*self.SCREEN)
        self.room = self.driver.execute_script("return [innerWidth, innerHeight]")
        self.size = WIDTH, HEIGHT
        self.get("about:blank")

    def set_viewport(self, width, height, scale=1):
        if scale != 1:
            raise NotImplementedError(self.lacks["zooms"])
        if width > self.room[0] or height > self.room[1]:
            raise ValueError(f"a frame of {width} × {height} CSS px is more than the window's {self.room[0]} × "
                             f"{self.room[1]}")
        self.size = width, height
        self.driver.switch_to.default_content()
        try:
            self.driver.execute_script(self.RESIZE_JS, width, height)
        finally:
            self._into_frame()

    def get(self, url):
        width, height = self.size
        self.driver.get(f"{self.frame.as_uri()}?{urllib.parse.urlencode(dict(width=width, height=height, url=url))}")
        self._into_frame()
        # A page in a frame of another origin may move the focus (and so may the driver,
        # to type) only once the player has acted on it: a Shift, which no page heeds,
        # stands for a first touch. The transient activation it gives had gone 6 s on.
        ActionChains(self.driver).key_down(Keys.SHIFT).key_up(Keys.SHIFT).perform()

    def _into_frame(self):
        self.driver.switch_to.frame(self.driver.find_element(By.ID, "frame"))

    def save_screenshot(self, path):
        self.driver.switch_to.default_content()
        try:
            self.driver.find_element(By.ID, "frame").screenshot(path)
        finally:
            self._into_frame()

    def read_clipboard(self):
        # The X clipboard of the run's display, which every browser of the run shares.
        read = subprocess.run(["xclip", "-selection", "clipboard", "-out"], env=dict(os.environ, DISPLAY=self.display),
                              capture_output=True, timeout=SCRIPT_SECONDS)
        said = read.stderr.decode(errors="replace")
        if read.returncode == 0:
            return read.stdout.decode()
        if "not available" in said:  # no text on the clipboard, which readText reads as ""
            return ""
        raise RuntimeError(f"xclip could not read the clipboard: {said}")


# Every engine the page is tested in, by name: the test command's phases and the page
# tree's tests are made from this table (`engines.py` prints its names for CMake).
ENGINES = {engine.name: engine for engine in (Chromium, Firefox, WebKitGTK)}

if __name__ == "__main__":
    print(";".join(ENGINES))
