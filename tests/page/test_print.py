"""On paper: the page printed on A4 is one page that holds what the player printed it for,
as text: the picks shown, their start and seed and the address that replays them, and
the last result asked for, when there is one; no form, no navigation, no odds."""
import os
import subprocess
import tempfile
import unicodedata

from browsers import BROWSERS, PageTest
from page_actions import address, open_page, press_picker, read_address
from pdf import pdf_pages
from readings import readings
import settings
from times import DAY, DEMO_TIME, HOME_ZONE
from tool import tool_find, tool_replay
from waits import loaded, shown_replay, wait_search

# Words of what is not printed: the forms' labels and buttons, the navigation, the odds.
UNPRINTED = ["起動の指定", "この時刻から", "各起動で調べる組の数", "数字を変える", "コピー", "このページの内容", "数字の出やすさ"]


def pdf_text(pdf):
    """The text of a PDF, as pdftotext reads it in the order it was drawn, its ligatures
    as their letters, and its runs of white space made one space. Read by its layout
    instead, a pick of single digits ran together ("2 4 5 6 8" as "24568")."""
    with tempfile.NamedTemporaryFile(suffix=".pdf") as file:
        file.write(pdf)
        file.flush()
        text = subprocess.run(["pdftotext", "-raw", "-enc", "UTF-8", file.name, "-"], capture_output=True, text=True,
                              timeout=60, check=True).stdout
    return " ".join(unicodedata.normalize("NFKC", text).split())


class Print(PageTest):
    zone = HOME_ZONE

    def printed(self, browser):
        pdf = browser.print_pdf()
        if settings.SCREENSHOTS:
            os.makedirs(settings.SCREENSHOTS, exist_ok=True)
            with open(os.path.join(settings.SCREENSHOTS, f"print-{self.id().rsplit('.', 1)[1]}.pdf"), "wb") as out:
                out.write(pdf)
        return pdf_pages(pdf), pdf_text(pdf)

    def check_picker(self, browser, text, draws):
        """The picker's picks, their start, seed and address, in the printed text."""
        start = browser.execute_script("return document.querySelector('#picker-time .reading').dataset.utc")
        expected = tool_replay("time", start, draws, self.zone)
        for press, pick in expected["picks"]:
            self.assertIn(pick, text, f"the pick of press {press}")
        self.assertIn(expected["seed"], text, "the seed")
        self.assertIn(expected["local"][:19], readings(text, "ja"), "the start, as read")
        # An address cut at a hyphen at the end of a line is read back without it.
        link = browser.execute_script("return document.getElementById('picker-address').textContent")
        self.assertIn(link.replace("-", ""), text.replace(" ", "").replace("-", ""), "the address that replays them")
        self.assertEqual(read_address(link.split("#", 1)[1]), {"time": start, "draws": str(draws)})
        for words in UNPRINTED:
            self.assertNotIn(words, text, "what is not printed")

    def test_one_page_of_what_was_asked_for(self):
        self.needs("prints_pdf")
        browser = BROWSERS.get(self.zone)
        with self.subTest("the picker"):
            open_page(browser)
            loaded(browser)
            press_picker(browser, 2)
            pages, text = self.printed(browser)
            self.assertEqual(pages, 1, "pages printed")
            self.check_picker(browser, text, 3)
        with self.subTest("a replay"):
            open_page(browser, address(time=DEMO_TIME, draws="5"))
            shown = shown_replay(browser)["replay"]
            pages, text = self.printed(browser)
            self.assertEqual(pages, 1, "pages printed")
            self.check_picker(browser, text, 1)
            self.assertEqual(readings(text, "ja")[-2:], [shown["local"][:19], shown["utc"][:19]], "the replay's start")
            for _, pick in shown["picks"]:
                self.assertIn(pick, text, "a pick of the replay")
        with self.subTest("a search"):
            open_page(browser, address(find="3 8 9 11 19", **{"from": DAY[0], "to": DAY[1]}))
            wait_search(browser)
            pages, text = self.printed(browser)
            self.assertEqual(pages, 1, "pages printed")
            self.check_picker(browser, text, 1)
            found = [line.split() for line, _ in tool_find("3 8 9 11 19", *DAY, 1, self.zone)]
            self.assertEqual(readings(text, "ja")[2:], [face[:19] for utc, local in found for face in (local, utc)],
                             "the starts found, as read")
