"""What the run was given, set by run.py with configure(): the page and its address,
the native tool, the engine, the axe-core script and the screenshots' folder."""
import pathlib

PAGE = PICKS = PAGE_URL = AXE = SCREENSHOTS = None
SERVED_PATHS = None  # while the page is served over HTTP, the paths the browsers asked for
ENGINE = None  # the class of engines.py that the run's browsers are of


def configure(engine, page, picks, axe, screenshots):
    global PAGE, PICKS, PAGE_URL, AXE, SCREENSHOTS, ENGINE
    PAGE, PICKS, AXE, SCREENSHOTS, ENGINE = page, picks, axe, screenshots, engine
    PAGE_URL = pathlib.Path(page).resolve().as_uri()
