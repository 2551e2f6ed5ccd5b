"""The page works offline: it asks for nothing beyond itself, and its Content Security
Policy refuses anything from elsewhere."""
import socket

from fixtures import (BROWSERS, DAY, DEMO_TIME, HOME_ZONE, PageTest, address, click, fill, open_page, opened, search,
                      shown_replay, wait, wait_search)
import fixtures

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
        fill(browser, "odds-pick", "3 8 9 11 19")
        click(browser, "odds-pick-go")
        click(browser, "lang")
        click(browser, "lang")
        urls = browser.requests()
        page = fixtures.PAGE_URL.split("#")[0]
        others = [url for url in urls
                  if url.split("#")[0] != page and not url.startswith(("data:", "blob:", "about:blank"))]
        self.assertEqual(others, [], "requests that left the page")
        # An empty list proves something only if the listing sees a load, here from a
        # page with no policy.
        browser.get("about:blank")
        image = self.elsewhere() + "seen.png"
        browser.execute_script("document.body.append(Object.assign(new Image(), {src: arguments[0]}))", image)
        seen = []
        wait(lambda: seen.extend(browser.requests()) or image in seen, "the listing to see a load", 5)

    def test_a_server_is_asked_for_the_page_alone(self):
        # Served, the page is asked for at each opening, and nothing else: no icon (it
        # carries its own), no script, no module.
        if fixtures.SERVED_PATHS is None:
            self.skipTest("the page is opened from its file")
        browser = BROWSERS.get(self.zone)
        del fixtures.SERVED_PATHS[:]
        open_page(browser, address(time=DEMO_TIME, draws="3"))
        shown_replay(browser)
        search(browser, "3 8 9 11 19", *DAY, 1)
        wait_search(browser)
        self.assertEqual(sorted(set(fixtures.SERVED_PATHS)), ["/tessavro-picks.html"], "what the server was asked for")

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
