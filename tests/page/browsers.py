"""The run's browsers, and the tests' class, which asks what their engine can do."""
import itertools
import os
import sys
import threading

import engines
import settings
from times import HOME_ZONE

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import first_difference  # noqa: E402


class Browsers:
    """The run's browsers, started on first use and kept for the tests after. Where the
    engine overrides the time zone, one browser a language, started in HOME_ZONE, serves
    every zone; elsewhere, and for a test that asks for TZ itself, one a zone."""

    def __init__(self):
        self.engine = self.scratch = None
        self.open, self.starting, self.failed = {}, {}, {}
        self.queue, self.untaken = [], set()
        self.lock = threading.Lock()
        self.count = itertools.count(1)

    def key(self, zone, lang, by_tz, clock_shift=None, text=1, dark=False):
        if self.engine.overrides_time_zone and not by_tz:
            return (HOME_ZONE, lang, "override", clock_shift, text, dark)
        return (zone, lang, "TZ", clock_shift, text, dark)

    def get(self, zone, lang="ja", by_tz=False, clock_shift=None, text=1, dark=False):
        """A browser showing pages in zone, preferring lang; with by_tz, one started with
        TZ=zone, its time zone never overridden; with clock_shift, one whose wall clock is
        so many seconds from the real one; with text and dark, as engines.Browser.start."""
        key = self.key(zone, lang, by_tz, clock_shift, text, dark)
        with self.lock:
            if key in self.queue:
                self.queue.remove(key)
            thread = self.starting.get(key)
        if thread:
            join(thread)
        with self.lock:
            self.untaken.discard(key)
            if key in self.failed:
                raise AssertionError(f"{self.engine.name} did not start in {zone}, {lang}: {self.failed.pop(key)}")
            browser = self.open.get(key)
        if browser is None:
            browser = self.start(key)
        self.warm_next()
        if key[2] == "override":
            browser.set_time_zone(None if zone == browser.zone else zone)
        return browser

    def warm(self, wanted):
        """Starts the browsers for these (zone, lang) in the background, one at a time and
        at most one ahead of those taken, since a start takes seconds."""
        with self.lock:
            keys = dict.fromkeys(self.key(zone, lang, False) for zone, lang in wanted)
            self.queue = [key for key in keys if key not in self.open]
        self.warm_next()

    def warm_next(self):
        with self.lock:
            if self.starting or self.untaken or not self.queue:
                return
            key = self.queue.pop(0)
            self.untaken.add(key)
            self.starting[key] = threading.Thread(target=self.start, args=(key, True), daemon=True)
            self.starting[key].start()

    def start(self, key, background=False):
        zone, lang, _, clock_shift, text, dark = key
        folder = os.path.join(self.scratch, str(next(self.count)))
        browser = failure = None
        try:
            browser = self.engine.start(zone, lang, folder, clock_shift, text, dark)
        except Exception as error:
            if not background:
                raise
            failure = repr(error)
        finally:
            # Open or failed in the hold of the lock that ends its start: never in neither.
            with self.lock:
                if browser is not None:
                    self.open[key] = browser
                if failure:
                    self.failed[key] = failure
                self.starting.pop(key, None)
        return browser

    def close(self, zone, lang="ja", by_tz=False, clock_shift=None, text=1, dark=False):
        """Quits the browser that shows zone, however many zones it serves."""
        key = self.key(zone, lang, by_tz, clock_shift, text, dark)
        with self.lock:
            thread = self.starting.get(key)
        if thread:
            join(thread)
        with self.lock:
            browser = self.open.pop(key, None)
        if browser:
            browser.quit()

    def release(self, zone, lang="ja"):
        """Quits the browser for zone if it serves that zone alone."""
        if self.key(zone, lang, False)[2] == "TZ":
            self.close(zone, lang)

    def close_all(self):
        with self.lock:
            self.queue = []
            threads = list(self.starting.values())
        for thread in threads:
            join(thread)
        with self.lock:
            browsers = list(self.open.values())
            self.open.clear()
        errors = []
        for browser in browsers:
            try:
                browser.quit()
            except Exception as error:  # the others are quit all the same
                errors.append(error)
        if errors:
            raise errors[0]


def join(thread):
    """Waits for a browser's start in the background, which is bounded itself."""
    thread.join(3 * engines.START_SECONDS)
    if thread.is_alive():
        raise AssertionError(f"a browser's start took over {3 * engines.START_SECONDS} s")


BROWSERS = Browsers()


class PageTest(first_difference.TestCase):
    def needs(self, capability):
        """Skips the test, or the subtest it is in, where the engine lacks capability."""
        if not getattr(settings.ENGINE, capability):
            self.skipTest(f"{settings.ENGINE.name}: {settings.ENGINE.lacks[capability]}")
