"""The window's width and pixel ratio."""
from waits import settle


def resize(browser, width, height, scale=1):
    """A window width × height CSS pixels in size; at scale 2, as a window twice as wide
    zoomed to 200 %. Returns the CSS width and pixel ratio the page sees, once they are
    those asked for, or after 5 s: a busy browser takes a moment to resize."""
    browser.set_viewport(width, height, scale)
    return settle(lambda: browser.execute_script("return [innerWidth, devicePixelRatio]"), [width, scale])


def at_width(test, browser, width, height=900):
    """Gives the window width CSS px."""
    test.assertEqual(resize(browser, width, height)[0], width, "the window's CSS width")
