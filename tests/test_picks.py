"""Checks tessavro-picks from the outside: what it prints and how it refuses bad input."""
import subprocess
import sys
import unittest

TOOL = None


def run(*args):
    return subprocess.run([TOOL, *args], capture_output=True, text=True)


class Replay(unittest.TestCase):
    # Arguments that must print exactly these lines.
    CASES = [
        (["--seed", "1000000000"], ["3 8 9 11 19"]),
        (["--seed", "0x3B9ACA00"], ["3 8 9 11 19"]),
        (["--time", "1000000000"], ["3 8 9 11 19"]),
        (["--time", "2001-09-09T01:46:40Z"], ["3 8 9 11 19"]),
        (["--draws", "2", "--seed", "0"], ["1 2 3 12 14", "6 7 18 23 30"]),
        # The clock is taken modulo 2^32: 2106-02-07T06:28:16Z is 2^32 seconds.
        (["--time", "4294967296", "--draws", "2"], ["1 2 3 12 14", "6 7 18 23 30"]),
        (["--time", "2106-02-07T06:28:16Z", "--draws", "2"], ["1 2 3 12 14", "6 7 18 23 30"]),
    ]

    def test_known_picks(self):
        for args, lines in self.CASES:
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, "".join(line + "\n" for line in lines))
                self.assertEqual(result.stderr, "")

    def test_both_time_forms_agree(self):
        pairs = [
            ("1970-01-01T00:00:00Z", "0"),
            ("2000-02-29T23:59:59Z", "951868799"),
            ("2038-01-19T03:14:08Z", "2147483648"),
            ("2026-12-13T12:00:00Z", "1797163200"),
        ]
        for utc, seconds in pairs:
            with self.subTest(utc=utc):
                self.assertEqual(run("--time", utc, "--draws", "3").stdout,
                                 run("--seed", seconds, "--draws", "3").stdout)

    def test_many_draws_continue_one_sequence(self):
        long = run("--seed", "0xFFFFFFFF", "--draws", "1000").stdout.splitlines()
        short = run("--seed", "4294967295", "--draws", "10").stdout.splitlines()
        self.assertEqual(len(long), 1000)
        self.assertEqual(long[:10], short)
        for line in long:
            numbers = [int(n) for n in line.split(" ")]
            self.assertEqual(len(numbers), 5, line)
            self.assertEqual(numbers, sorted(set(numbers)), line)
            self.assertTrue(1 <= numbers[0] and numbers[-1] <= 31, line)
        self.assertGreater(len(set(long)), 990, "picks barely change from draw to draw")

    def test_help(self):
        result = run("--help")
        self.assertEqual(result.returncode, 0)
        self.assertIn("--seed", result.stdout)
        self.assertIn("--time", result.stdout)
        self.assertIn("--draws", result.stdout)


class BadInput(unittest.TestCase):
    # Arguments, and a word the one-line complaint must contain.
    CASES = [
        ([], "--seed"),
        (["--bogus"], "unknown option"),
        (["--seed"], "missing value"),
        (["--seed", "1", "--draws"], "missing value"),
        (["--seed", "twelve"], "--seed"),
        (["--seed", ""], "--seed"),
        (["--seed", "12x"], "--seed"),
        (["--seed", "0x"], "--seed"),
        (["--seed", "0xG"], "--seed"),
        (["--seed", "-1"], "--seed"),
        (["--seed", "4294967296"], "--seed"),
        (["--seed", "0x100000000"], "--seed"),
        (["--seed", "99999999999999999999999"], "--seed"),
        (["--seed", "1", "--time", "1"], "not both"),
        (["--time", "-5"], "--time"),
        (["--time", "2001-13-01T00:00:00Z"], "--time"),
        (["--time", "2001-02-29T00:00:00Z"], "--time"),
        (["--time", "1900-02-29T00:00:00Z"], "--time"),
        (["--time", "2001-04-31T00:00:00Z"], "--time"),
        (["--time", "2001-01-00T00:00:00Z"], "--time"),
        (["--time", "2001-01-01T24:00:00Z"], "--time"),
        (["--time", "2001-01-01T00:60:00Z"], "--time"),
        (["--time", "2001-01-01T00:00:60Z"], "--time"),
        (["--time", "2001-01-01T00:00:00"], "--time"),
        (["--time", "2001-01-01 00:00:00Z"], "--time"),
        (["--time", "1969-12-31T23:59:59Z"], "--time"),
        (["--seed", "1", "--draws", "0"], "--draws"),
        (["--seed", "1", "--draws", "1000001"], "--draws"),
        (["--seed", "1", "--draws", "-3"], "--draws"),
        (["--seed", "1", "--draws", "many"], "--draws"),
    ]

    def test_refused_with_one_line_and_status_2(self):
        for args, word in self.CASES:
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
                self.assertIn(word, result.stderr)


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    unittest.main()
