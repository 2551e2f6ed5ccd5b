"""Headless Firefox driven over WebDriver BiDi, with the few WebDriver calls the page
tests make, so that they run in Firefox as they do in Chromium.

    browser = Firefox(folder, env, "ja", {"font.size.variable.ja": 32})  # prefs beyond PREFS
    browser.get(url)
    browser.find_element("id", "replay-go").click()
    browser.quit()

Its profile is made in folder, which stays the caller's. Every command waits a bounded
time and raises TimeoutError naming it."""
import atexit
import base64
import json
import os
import re
import signal
import subprocess
import time

import websocket
from selenium.common.exceptions import (ElementNotInteractableException, InvalidElementStateException,
                                        JavascriptException, NoSuchElementException,
                                        StaleElementReferenceException, WebDriverException)

PREFS = {
    # A scroll that animates, as to a field typed in, would go on under a click that
    # scrolled to its element first, and move it away.
    "general.smoothScroll": False,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "startup.homepage_welcome_url": "about:blank",
    "startup.homepage_welcome_url.additional": "",
    "browser.aboutwelcome.enabled": False,
    "app.update.auto": False,
    "app.update.disabledForTesting": True,
    "extensions.update.enabled": False,
    "browser.search.update": False,
    "browser.region.update.enabled": False,
    "browser.region.network.url": "",
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.healthreport.uploadEnabled": False,
    "toolkit.telemetry.enabled": False,
    "toolkit.telemetry.unified": False,
    "toolkit.telemetry.server": "",
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.blockedURIs.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "browser.safebrowsing.provider.google4.updateURL": "",
    "browser.safebrowsing.provider.mozilla.updateURL": "",
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "network.trr.mode": 5,  # no DNS over HTTPS
    "services.settings.server": "data:,#remote-settings-dummy/v1",  # heeded with MOZ_REMOTE_SETTINGS_DEVTOOLS
    "media.gmp-manager.updateEnabled": False,  # codec plugin downloads
    "geo.provider.network.url": "",
    "remote.prefs.recommended": True,
}


class Firefox:
    def __init__(self, folder, env, lang, prefs=None, binary="/usr/bin/firefox-esr", timeout=30):
        self._timeout = self._script_timeout = timeout
        self._proc = self._ws = None
        self._next_id = 0
        self._requests = []
        atexit.register(self.quit)
        try:
            self._start(folder, env, {**PREFS, **(prefs or {}), "intl.accept_languages": lang}, binary)
        except BaseException:
            self.quit()
            raise

    def _start(self, folder, env, prefs, binary):
        profile = os.path.join(folder, "profile")
        os.mkdir(profile)
        with open(os.path.join(profile, "user.js"), "w") as user:
            for name, value in prefs.items():
                user.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        log_path = os.path.join(folder, "firefox.log")
        with open(log_path, "wb") as log:
            self._proc = subprocess.Popen(
                [binary, "--headless", "--no-remote", "--profile", profile, "--remote-debugging-port=0"],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=log,
                env=dict(env, MOZ_REMOTE_SETTINGS_DEVTOOLS="1", MOZ_CRASHREPORTER_DISABLE="1"),
                start_new_session=True)
        deadline = time.monotonic() + self._timeout
        while True:
            with open(log_path, errors="replace") as log:
                said = log.read()
            found = re.search(r"WebDriver BiDi listening on (ws://\S+)", said)
            if found:
                break
            if self._proc.poll() is not None:
                raise WebDriverException(f"{binary} exited with status {self._proc.returncode} before offering "
                                         f"WebDriver BiDi: {said[-2000:]}")
            if time.monotonic() > deadline:
                raise TimeoutError(f"{binary} did not offer WebDriver BiDi within {self._timeout} s: {said[-2000:]}")
            time.sleep(0.05)
        self._ws = websocket.create_connection(found.group(1) + "/session", suppress_origin=True,
                                               timeout=self._timeout)
        self._command("session.new", {"capabilities": {}})
        first = self._command("browsingContext.getTree", {})["contexts"][0]["context"]
        # Headless, the tab Firefox opens with never gets the focus, and a page without it
        # sees no focus events; a tab opened over BiDi does get it.
        self._context = self._command("browsingContext.create", {"type": "tab"})["context"]
        self._command("browsingContext.close", {"context": first})
        self._command("session.subscribe", {"events": ["network.beforeRequestSent"], "contexts": [self._context]})

    def _command(self, method, params, timeout=None):
        if self._ws is None:
            raise WebDriverException(f"{method}: the browser has been quit")
        timeout = timeout or self._timeout
        deadline = time.monotonic() + timeout
        self._next_id += 1
        id_ = self._next_id
        try:
            self._ws.settimeout(timeout)
            self._ws.send(json.dumps({"id": id_, "method": method, "params": params}))
            while True:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise websocket.WebSocketTimeoutException()
                self._ws.settimeout(left)
                message = json.loads(self._ws.recv())
                if message.get("type") == "event":
                    if message.get("method") == "network.beforeRequestSent":
                        self._requests.append(message["params"]["request"]["url"])
                elif message.get("id") == id_:
                    break
                # Anything else is the late answer to a command that timed out.
        except websocket.WebSocketTimeoutException:
            raise TimeoutError(f"{method}: no answer from Firefox within {timeout} s") from None
        except (websocket.WebSocketException, OSError) as error:
            raise WebDriverException(f"{method}: the connection to Firefox broke: {error!r}") from None
        if message.get("type") == "error":
            kind = {"no such node": StaleElementReferenceException,
                    "move target out of bounds": ElementNotInteractableException}.get(message["error"],
                                                                                      WebDriverException)
            raise kind(f"{method}: {message['error']}: {message.get('message', '')}")
        return message["result"]

    def get(self, url):
        self._command("browsingContext.navigate", {"context": self._context, "url": url, "wait": "complete"})

    def execute_script(self, body, *args):
        answer = self._command("script.callFunction", {
            "functionDeclaration": "function() {" + body + "\n}",
            "target": {"context": self._context},
            "arguments": [_local(arg) for arg in args],
            "awaitPromise": True,  # as WebDriver's scripts do
            "serializationOptions": {"maxObjectDepth": None, "maxDomDepth": 0},
        }, self._script_timeout)
        if answer["type"] == "exception":
            details = answer["exceptionDetails"]
            raise JavascriptException(f"{details['text']} (line {details['lineNumber'] + 1} of the script)")
        return self._remote(answer["result"])

    def _remote(self, value):
        kind = value["type"]
        if kind in ("undefined", "null"):
            return None
        if kind == "number":  # NaN and the infinities come as text
            return float(value["value"]) if isinstance(value["value"], str) else value["value"]
        if kind in ("string", "boolean"):
            return value["value"]
        if kind == "node" and "sharedId" in value:
            return Element(self, value["sharedId"])
        if kind == "array" and "value" in value:
            return [self._remote(item) for item in value["value"]]
        if kind == "object" and "value" in value:
            return {key: self._remote(item) for key, item in value["value"]}
        return kind

    def find_element(self, by="id", value=None):
        lookups = {"id": "return document.getElementById(arguments[0]);",
                   "css selector": "return document.querySelector(arguments[0]);"}
        if by not in lookups:
            raise ValueError(f"find_element: only by {' or '.join(lookups)}, not by {by!r}")
        found = self.execute_script(lookups[by], value)
        if found is None:
            raise NoSuchElementException(f"no element with {by} {value!r}")
        return found

    @property
    def pid(self):
        return self._proc.pid

    def set_viewport(self, width, height, scale=1):
        """width × height CSS pixels of scale device pixels each: 2 is a 200 % zoom."""
        self._command("browsingContext.setViewport", {"context": self._context, "devicePixelRatio": scale,
                                                      "viewport": {"width": width, "height": height}})

    def set_time_zone(self, zone):
        """The page's time zone from now on, in its workers too; None for Firefox's own."""
        self._command("emulation.setTimezoneOverride", {"timezone": zone, "contexts": [self._context]})

    def print_pdf(self, width, height):
        """The page printed to PDF on paper width × height cm, portrait, as its bytes."""
        data = self._command("browsingContext.print", {"context": self._context, "orientation": "portrait",
                                                       "page": {"width": width, "height": height}})["data"]
        return base64.b64decode(data)

    def save_screenshot(self, path):
        data = self._command("browsingContext.captureScreenshot", {"context": self._context})["data"]
        with open(path, "wb") as file:
            file.write(base64.b64decode(data))

    def set_script_timeout(self, seconds):
        self._script_timeout = seconds

    def send_keys_to_page(self, keys):
        actions = [{"type": kind, "value": key} for key in keys for kind in ("keyDown", "keyUp")]
        self._perform([{"type": "key", "id": "keyboard", "actions": actions}])

    def _perform(self, sources):
        self._command("input.performActions", {"context": self._context, "actions": sources})

    def requests(self):
        """The addresses the page asked for since the last call."""
        self._command("session.status", {})  # its answer comes after every event sent before it
        urls, self._requests = self._requests, []
        return urls

    def workers(self):
        """The page's dedicated workers that are running."""
        return [realm["realm"] for realm in self._command("script.getRealms", {"type": "dedicated-worker"})["realms"]]

    def quit(self):
        """Ends Firefox and everything it started. Its profile is thrown away, so it is
        not asked to close: that took seconds, and a browser stuck in a script never would."""
        atexit.unregister(self.quit)
        proc, self._proc = self._proc, None
        try:
            if self._ws is not None:
                self._ws.close()
        finally:
            self._ws = None
            if proc is not None:
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                proc.wait(10)


class Element:
    def __init__(self, driver, shared_id):
        self._driver = driver
        self.id = shared_id

    def __repr__(self):
        return f"<Element {self.id}>"

    def _run(self, body, *args):
        return self._driver.execute_script(body, self, *args)

    def clear(self):
        cleared = self._run("""const e = arguments[0];
            if (!(e instanceof HTMLInputElement || e instanceof HTMLTextAreaElement) || e.disabled || e.readOnly)
              return false;
            e.focus();
            if (e.value !== "") {
              e.value = "";
              e.dispatchEvent(new Event("input", {bubbles: true}));
              e.dispatchEvent(new Event("change", {bubbles: true}));
            }
            e.blur();
            return true;""")
        if not cleared:
            raise InvalidElementStateException(f"{self} is not an editable field")

    def send_keys(self, *text):
        focused = self._run("""const e = arguments[0];
            if (document.activeElement !== e) {
              e.focus();
              try { e.setSelectionRange(e.value.length, e.value.length); } catch (_) {}
            }
            return document.activeElement === e;""")
        if not focused:
            raise ElementNotInteractableException(f"{self} cannot take the focus")
        self._driver.send_keys_to_page("".join(text))

    def click(self):
        # At the middle of the element's box once it has stood still in view for three
        # frames: until a scroll is painted, Firefox places a pointer by where the page
        # stood before it, and a scroll it had begun itself (to the caret of the field
        # last typed in) may yet move the page after the scroll to the element.
        centre = self._run("""const e = arguments[0];
            const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
            const inView = (box) => box.top >= 0 && box.bottom <= innerHeight && box.left >= 0 &&
              box.right <= innerWidth;
            return (async () => {
              let last = "", still = 0;
              for (let frames = 0; still < 3 && frames < 120; frames++) {
                let box = e.getBoundingClientRect();
                if (!inView(box)) {
                  e.scrollIntoView({block: "center", inline: "center"});
                  box = e.getBoundingClientRect();
                }
                const now = [box.left, box.top].join();
                still = now === last ? still + 1 : 0;
                last = now;
                await frame();
              }
              const box = e.getBoundingClientRect();
              const shown = box.width > 0 && box.height > 0 && getComputedStyle(e).visibility === "visible";
              return shown ? [Math.floor(box.left + box.width / 2), Math.floor(box.top + box.height / 2)] : null;
            })();""")
        if not centre:
            raise ElementNotInteractableException(f"{self} has no box on the page or is hidden")
        self._driver._perform([{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
            {"type": "pointerMove", "x": centre[0], "y": centre[1], "origin": "viewport"},
            {"type": "pointerDown", "button": 0},
            {"type": "pointerUp", "button": 0}]}])

    def get_attribute(self, name):
        # As Selenium does: the property when it is a plain value, else the attribute.
        return self._run("""const [e, name] = [arguments[0], arguments[1]];
            const property = e[name];
            if (property !== undefined && property !== null && typeof property !== "object"
                && typeof property !== "function")
              return String(property);
            return e.getAttribute(name);""", name)


def _local(value):
    """A Python value as a BiDi LocalValue."""
    if isinstance(value, Element):
        return {"sharedId": value.id}
    if value is None:
        return {"type": "null"}
    if isinstance(value, bool):
        return {"type": "boolean", "value": value}
    if isinstance(value, (int, float)):
        return {"type": "number", "value": value}
    if isinstance(value, str):
        return {"type": "string", "value": value}
    if isinstance(value, (list, tuple)):
        return {"type": "array", "value": [_local(item) for item in value]}
    if isinstance(value, dict):
        return {"type": "object", "value": [[str(key), _local(item)] for key, item in value.items()]}
    raise TypeError(f"cannot pass a {type(value).__name__} to a script")
