"""The page on a phone at any text size: with the browser's text at 200 % on a 360 px
screen, and at its normal size on 320 px, in both languages and in every view, nothing
scrolls sideways, every control lies inside the screen and is at least 24 px square, and
no number, time or seed is cut across two lines."""
from browsers import BROWSERS, PageTest
from page_actions import click, views
from times import HOME_ZONE
from waits import settle, state
from widths import at_width, resize

SCREENS = [("200 % text at 360 px", 2, 360), ("normal text at 320 px", 1, 320)]
REFLOW_JS = """
// What keeps a phone's reader from the page: a page wider than the screen, a control that
// leaves it or is under 24 px, and a token cut across lines: a number (its sign, its
// separators, a '%' kept to it), a time of day, an ISO time, a date as Japanese writes one.
// A token wider than the whole line it stands in cannot be kept on one, and is let be.
const found = [];
const page = document.documentElement;
if (page.scrollWidth > innerWidth) found.push(`the page is ${page.scrollWidth} px wide in ${innerWidth}`);
const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== "hidden";
const name = (e) => e.id || e.dataset.number || e.textContent.trim().slice(0, 20) || e.tagName;
const controls = "input, button, select, textarea, a[href], summary, [tabindex]:not([tabindex='-1'])";
for (const e of [...document.querySelectorAll(controls)].filter(shown)) {
  const r = e.getBoundingClientRect();
  if (r.left < -0.5 || r.right > innerWidth + 0.5) found.push(`${name(e)} leaves the screen: ${r.left}..${r.right}`);
  if (r.width < 24 || r.height < 24) found.push(`${name(e)}: ${r.width.toFixed(1)} x ${r.height.toFixed(1)} px`);
}
const token = /\\d+年\\d+月\\d+日(?:\\(.\\))?|[+-]?\\d(?:[\\d.,:\\/^+-]|T(?=\\d)|Z\\b)*(?:\\u00a0%)?/g;
const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
const range = document.createRange();
for (let node = walker.nextNode(); node; node = walker.nextNode()) {
  const holder = node.parentElement;
  if (holder.closest("script, style, svg") || !shown(holder)) continue;
  for (const match of node.data.matchAll(token)) {
    range.setStart(node, match.index);
    range.setEnd(node, match.index + match[0].length);
    const tops = [...range.getClientRects()].filter((r) => r.width > 0).map((r) => r.top);
    if (tops.length < 2 || Math.max(...tops) - Math.min(...tops) < 2) continue;
    const line = holder.closest("p, li, dd, dt, td, th, pre, h1, h2, h3, label, legend, figcaption, button, div");
    const style = getComputedStyle(line);
    const room = line.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const alone = Object.assign(document.createElement("span"), {textContent: match[0]});
    alone.style.cssText = "position: absolute; white-space: pre; visibility: hidden";
    holder.append(alone);
    const width = alone.getBoundingClientRect().width;
    alone.remove();
    if (width <= room) found.push(`${match[0]} cut across lines in ${name(line)} (${width.toFixed(0)} of ${room} px)`);
  }
}
return found;
"""


class Reflow(PageTest):
    zone = HOME_ZONE

    def test_nothing_scrolls_sideways_or_is_cut(self):
        for screen, text, width in SCREENS:
            browser = BROWSERS.get(self.zone, text=text)
            try:
                at_width(self, browser, width, height=640)
                for view in views(browser):
                    for lang in ("ja", "en"):
                        with self.subTest(screen, view=view, lang=lang):
                            if state(browser)["lang"] != lang:
                                click(browser, "lang")
                            self.assertEqual(browser.execute_script(
                                "return parseFloat(getComputedStyle(document.documentElement).fontSize)"), 16 * text,
                                "the browser's text size")
                            self.assertEqual(settle(lambda: browser.execute_script(REFLOW_JS), []), [])
            finally:
                resize(browser, 1280, 1400)
                if text != 1:
                    BROWSERS.close(self.zone, text=text)
