"""Gives tessavro-picks every text in the fuzz corpora, the seeds kept here and what the
fuzzers found: it must print what it accepts, and refuse the rest with status 2, nothing
on stdout and one line on stderr."""
import os
import subprocess
import sys
import unittest

TOOL = None
CORPORA = []

# Each kind of text: the command line it goes on, its option, and the numbers of lines
# that an accepted one may print (Python reads full-width digits as the tool does).
KINDS = {
    "seed": (lambda text: [b"--seed", text], b"--seed", lambda text: {1}),
    "count": (lambda text: [b"--seed", b"0", b"--draws", text], b"--draws", lambda text: {int(text.decode())}),
    "time": (lambda text: [b"--time", text], b"--time", lambda text: {1}),
    "pick": (lambda text: [b"--find", text, b"--from", b"0", b"--to", b"0"], b"--find", lambda text: {0, 1}),
}

# No argument can hold a NUL byte, and help and the version win wherever they stand.
NOT_VALUES = {b"-h", b"--help", b"--version"}


def texts(kind):
    for corpus in CORPORA:
        folder = os.path.join(corpus, kind)
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as file:
                text = file.read()
            if b"\0" not in text and text not in NOT_VALUES:
                yield name, text


class Refusals(unittest.TestCase):
    def test_every_text_is_accepted_or_refused_in_one_line(self):
        for kind, (command, option, line_counts) in KINDS.items():
            outcomes = set()
            for name, text in texts(kind):
                with self.subTest(kind=kind, file=name, text=text):
                    result = subprocess.run([TOOL, *command(text)], capture_output=True)
                    outcomes.add(result.returncode)
                    if result.returncode == 0:
                        self.assertEqual(result.stderr, b"")
                        self.assertIn(result.stdout.count(b"\n"), line_counts(text))
                    else:
                        self.assertEqual(result.returncode, 2, result.stderr)
                        self.assertEqual(result.stdout, b"")
                        # One line, as a terminal shows it too: no control byte before its end.
                        self.assertTrue(result.stderr.endswith(b"\n"), result.stderr)
                        self.assertFalse(any(b < 0x20 or b == 0x7f for b in result.stderr[:-1]), result.stderr)
                        self.assertIn(option, result.stderr)
            # The corpora were read: the seeds alone hold texts of both outcomes.
            self.assertEqual(outcomes, {0, 2}, kind)


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    CORPORA = sys.argv[1:]
    del sys.argv[1:]
    unittest.main()
