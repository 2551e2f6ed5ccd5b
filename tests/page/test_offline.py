"""The page works offline: it asks for nothing beyond itself, and its Content Security
Policy refuses anything from elsewhere. Served, it names its manifest and registers its
service worker, and opens again with the server gone."""
import socket
import urllib.parse

from browsers import BROWSERS, PageTest
from page_actions import address, click, open_page, opened, put, search
from served import home_files, served
import settings
from times import DAY, DEMO_TIME, HOME_ZONE
from tool import tool_replay
from waits import loaded, settle, shown_replay, wait, wait_search

LOADS_FROM_ELSEWHERE_JS = """
// An image, a fetch and a worker script from another origin: the policy refuses each,
// and says so in an event.
window.tessavroRefused = [];
document.addEventListener("securitypolicyviolation", (e) => tessavroRefused.push([e.effectiveDirective, e.blockedURI]));
const elsewhere = arguments[0];
const image = new Image();
image.src = elsewhere + "image.png";
document.body.append(image);
fetch(elsewhere + "data").catch(() => {});
try {
  new Worker("data:text/javascript,postMessage(1)");
} catch {}
"""


class Requests(PageTest):
    zone = HOME_ZONE

    def elsewhere(self):
        """An origin other than the page's: a port of this machine held and not listened
        on, so that a load let through is refused at once and nothing goes out."""
        held = socket.socket()
        self.addCleanup(held.close)
        held.bind(("127.0.0.1", 0))
        return f"http://127.0.0.1:{held.getsockname()[1]}/"

    def test_nothing_leaves_the_page(self):
        self.needs("lists_requests")
        browser = BROWSERS.get(self.zone)
        browser.requests()  # forgets what came before
        open_page(browser, address(time=DEMO_TIME, draws="3"))
        shown_replay(browser)
        search(browser, "3 8 9 11 19", *DAY, 1)
        wait_search(browser)
        put(browser, {"odds-pick": "3 8 9 11 19"})
        click(browser, "odds-pick-go")
        click(browser, "lang")
        click(browser, "lang")
        urls = browser.requests()
        page = settings.PAGE_URL.split("#")[0]
        # Served, the page may ask its server for its home screen's files too.
        own = [page] + ([urllib.parse.urljoin(page, name) for name in home_files()]
                        if settings.SERVED_PATHS is not None else [])
        others = [url for url in urls
                  if url.split("#")[0] not in own and not url.startswith(("data:", "blob:", "about:blank"))]
        self.assertEqual(others, [], "requests that left the page")
        # An empty list proves something only if the listing sees a load, here from a
        # page with no policy.
        browser.get("about:blank")
        image = self.elsewhere() + "seen.png"
        browser.execute_script("document.body.append(Object.assign(new Image(), {src: arguments[0]}))", image)
        seen = []
        wait(lambda: seen.extend(browser.requests()) or image in seen, "the listing to see a load", 5)

    def test_loads_from_elsewhere_are_refused(self):
        browser = opened(self.zone)
        browser.execute_script(LOADS_FROM_ELSEWHERE_JS, self.elsewhere())
        refused = wait(lambda: browser.execute_script(
            "return window.tessavroRefused.length >= 3 && window.tessavroRefused"), "three refusals by the policy", 5)
        self.assertEqual(sorted(directive for directive, _ in refused), ["connect-src", "img-src", "worker-src"],
                         f"what the policy refused: {refused}")

    def test_content_security_policy(self):
        browser = BROWSERS.get(self.zone)
        open_page(browser)
        policy = browser.execute_script("""
            const meta = [...document.querySelectorAll('meta[http-equiv]')]
              .find((m) => m.httpEquiv.toLowerCase() === 'content-security-policy');
            if (!meta) return null;
            const first = document.querySelector('script, style, link, img, iframe, object');
            return [meta.content, meta.parentNode === document.head,
                    !first || Boolean(meta.compareDocumentPosition(first) & Node.DOCUMENT_POSITION_FOLLOWING)];""")
        self.assertIsNotNone(policy, "no Content-Security-Policy meta")
        content, in_head, before_all = policy
        directives = [" ".join(d.split()) for d in content.split(";")]
        self.assertIn("default-src 'none'", directives, content)
        self.assertTrue(in_head, "the policy's meta is not in the head")
        self.assertTrue(before_all, "the policy's meta comes after content it should govern")


# The second the picker read as the page opened, and its first pick.
PICKED_JS = """
return {utc: document.querySelector("#picker-time .reading").dataset.utc,
        pick: [1, 2, 3, 4, 5].map((k) => document.getElementById("picker-" + k).textContent).join(" ")};
"""
# The page's service worker: its registration once it has an active worker, and the
# worker that answers the page.
READY_JS = "return navigator.serviceWorker.ready.then((registration) => registration.active.scriptURL)"
CONTROLLER_JS = "return navigator.serviceWorker.controller && navigator.serviceWorker.controller.scriptURL"
# What the service worker keeps, read from its caches as the engine reads them: every
# cache's name, what the first holds, the manifest the page names, parsed, and each of
# its icons, decoded.
KEPT_JS = """
const names = await caches.keys();
const cache = await caches.open(names[0]);
const link = document.querySelector("link[rel=manifest]");
const manifest = await (await cache.match(link.href)).json();
const icons = [];
for (const icon of manifest.icons) {
  const bitmap = await createImageBitmap(await (await cache.match(new URL(icon.src, link.href))).blob());
  icons.push([new URL(icon.src, link.href).href, icon.sizes, icon.type, `${bitmap.width}x${bitmap.height}`]);
}
return {names, kept: (await cache.keys()).map((request) => request.url), manifest, icons,
        start: new URL(manifest.start_url, link.href).href};
"""
# Where a test leaves its origin: no worker, no cache, so that a server later on the same
# port meets a browser that has not seen it.
FORGET_JS = """
await Promise.all((await navigator.serviceWorker.getRegistrations()).map((registration) => registration.unregister()));
await Promise.all((await caches.keys()).map((name) => caches.delete(name)));
return true;
"""


def answer(browser, body, what):
    """What the async function body returns in the page, once it has; a rejection fails,
    naming what was asked."""
    browser.execute_script("""
        window.tessavroAnswer = null;
        (async () => { %s })().then((value) => { window.tessavroAnswer = {value}; },
                                   (error) => { window.tessavroAnswer = {error: String(error)}; });""" % body)
    got = wait(lambda: browser.execute_script("return window.tessavroAnswer"), what)
    if "error" in got:
        raise AssertionError(f"{what}: {got['error']}")
    return got["value"]


class Home(PageTest):
    """The page served, as for a phone: each test serves it from an origin of its own, which
    the browser meets for the first time."""
    zone = HOME_ZONE

    def setUp(self):
        self.browser = BROWSERS.get(self.zone)

    def serve(self):
        """Serves the page for the test, and leaves its origin as it found it."""
        server = self.enterContext(served())
        self.addCleanup(self.forget)
        return server

    def forget(self):
        open_page(self.browser)
        answer(self.browser, FORGET_JS, "the worker and its caches to go")

    def url(self, name):
        return urllib.parse.urljoin(settings.PAGE_URL, name)

    def controlled(self):
        """The page opened once, its worker active, and opened again: the worker's address."""
        browser = self.browser
        open_page(browser)
        loaded(browser)
        _, worker, *_ = home_files()
        self.assertEqual(answer(browser, READY_JS, "the worker to be active"), self.url(worker),
                         "the worker registered")
        open_page(browser)
        loaded(browser)
        return browser.execute_script(CONTROLLER_JS)

    def test_a_server_is_asked_for_the_page_and_its_home_files_alone(self):
        # Asked for the page, and by its worker for what it keeps: no icon (the page carries
        # its own), no script, no module.
        server = self.serve()
        browser = self.browser
        open_page(browser, address(time=DEMO_TIME, draws="3"))
        shown_replay(browser)
        search(browser, "3 8 9 11 19", *DAY, 1)
        wait_search(browser)
        answer(browser, READY_JS, "the worker to be active")
        self.assertEqual(sorted(set(server.asked)), sorted(server.files), "what the server was asked for")

    def test_served_it_goes_on_the_home_screen_and_opens_with_the_server_gone(self):
        server = self.serve()
        browser = self.browser
        manifest, worker, *icons = [self.url(name) for name in home_files()]
        self.assertEqual(self.controlled(), worker, "the worker that answers the page, opened again")
        kept = answer(browser, KEPT_JS, "what the worker keeps")
        self.assertEqual(len(kept["names"]), 1, f"the caches: {kept['names']}")
        self.assertEqual(sorted(kept["kept"]), sorted([settings.PAGE_URL, manifest, *icons]), "what the worker keeps")
        fields = kept["manifest"]
        self.assertEqual([fields["name"], fields["lang"], fields["display"], kept["start"]],
                         ["Tessavro", "ja", "standalone", settings.PAGE_URL], "the manifest")
        self.assertEqual(kept["icons"], [[icons[0], "192x192", "image/png", "192x192"],
                                         [icons[1], "512x512", "image/png", "512x512"]],
                         "the manifest's icons: address, sizes and type given, size decoded")
        with self.subTest("as the browser read the manifest"):
            self.needs("reads_app_manifest")
            # The browser fetches and decodes the icons first.
            self.assertEqual(settle(lambda: browser.app_manifest()["installability"], [], 10), [],
                             "what keeps the browser from installing the page")
            read = browser.app_manifest()
            self.assertEqual([read["url"], read["errors"], read["manifest"]["name"], read["manifest"]["display"],
                              [icon["url"] for icon in read["manifest"]["icons"]]],
                             [manifest, [], "Tessavro", "kStandalone", icons])

        server.refusing = True
        del server.asked[:]
        open_page(browser, address(time=DEMO_TIME, draws="3"))
        self.assertEqual(shown_replay(browser)["replay"], tool_replay("time", DEMO_TIME, 3, self.zone),
                         "a replay, with the server gone")
        picked = browser.execute_script(PICKED_JS)
        self.assertEqual(picked["pick"], tool_replay("time", picked["utc"], 1, self.zone)["picks"][0][1],
                         f"the pick at {picked['utc']}, with the server gone")
        self.assertNotIn("/tessavro-page.html", server.asked, "the page asked of the server gone")

    def test_a_changed_page_is_taken_and_the_old_cache_removed(self):
        server = self.serve()
        browser = self.browser
        self.controlled()
        old = answer(browser, "return caches.keys()", "the caches")
        self.assertEqual(len(old), 1, f"the caches: {old}")
        _, worker, *_ = ["/" + name for name in home_files()]
        page = "/tessavro-page.html"
        body, kind = server.files[page]
        server.files[page] = (body + b"<!-- changed -->\n", kind)
        new = old[0][:-16] + "0" * 16
        script, kind = server.files[worker]
        self.assertIn(old[0].encode(), script, "the cache's name in the worker")
        server.files[worker] = (script.replace(old[0].encode(), new.encode()), kind)
        # Opening the page has the browser check its worker, which has changed.
        open_page(browser)
        wait(lambda: answer(browser, "return caches.keys()", "the caches") == [new], "the new worker's cache alone")
        open_page(browser)
        loaded(browser)
        self.assertEqual(browser.execute_script("return document.lastChild.nodeType === Node.COMMENT_NODE && "
                                                "document.lastChild.data"), " changed ", "the page opened again")

    def test_from_a_file_it_names_no_manifest_and_registers_no_worker(self):
        # From a file no worker can be registered, so an engine may refuse to list them.
        browser = opened(self.zone)
        self.assertTrue(settings.PAGE_URL.startswith("file:"), settings.PAGE_URL)
        self.assertEqual(answer(browser, """
            const workers = navigator.serviceWorker;
            return [document.querySelector("link[rel=manifest]") !== null, Boolean(workers && workers.controller),
                    workers ? await workers.getRegistrations().then((found) => found.length, () => 0) : 0];""",
                                "the manifest and the workers"),
                         [False, False, 0], "a manifest named, a worker answering, the workers registered")
