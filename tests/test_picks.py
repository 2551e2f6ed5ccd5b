"""Checks tessavro-picks from the outside: what it prints and how it refuses bad input."""
import itertools
import re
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
        for option in ("--odds", "--generator", "--csv"):
            self.assertIn(option, result.stdout)


def bucket_sizes():
    """For each n, how many of the 32768 outputs r give each k = floor(r * n / 32768)."""
    sizes = {}
    for n in range(27, 32):
        sizes[n] = [0] * n
        for r in range(32768):
            sizes[n][r * n // 32768] += 1
    return sizes


def weight_by_orderings(pick, sizes):
    """32768^5 times a pick's chance, summed over the 120 orders its numbers can be drawn in."""
    total = 0
    for order in itertools.permutations(pick):
        weight = 1
        for stage, number in enumerate(order):
            rank = number - 1 - sum(1 for earlier in order[:stage] if earlier < number)
            weight *= sizes[31 - stage][rank]
        total += weight
    return total


class Odds(unittest.TestCase):
    LEAST = ["3 15 29 30 31", "6 15 29 30 31", "9 15 29 30 31", "14 15 29 30 31"]
    MOST = ["1 19 20 24 28"]

    def test_summary_of_independent_values(self):
        result = run("--odds")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        out = result.stdout
        sizes = bucket_sizes()
        for label, ratio, picks in (("least likely", 0.99868, self.LEAST), ("most likely", 1.00145, self.MOST)):
            with self.subTest(label=label):
                line = re.search(r"^%s: +weight (\d+), ratio ([\d.]+) to uniform, for (.+)$" % label, out, re.M)
                self.assertIsNotNone(line, out)
                self.assertEqual(line[3].split(", "), picks)
                self.assertEqual(round(float(line[2]), 5), ratio)
                weight = int(line[1])
                for pick in picks:
                    self.assertEqual(weight_by_orderings([int(n) for n in pick.split()], sizes), weight)
                self.assertAlmostEqual(float(line[2]), weight * 169911 / 32768 ** 5, places=7)
        self.assertIn("sum of all chances: %d / 32768^5 = 1 exactly\n" % 32768 ** 5, out)
        numbers = re.search(r"most often (\d+) \(([+-][\d.]+) %\), least often (\d+) \(([+-][\d.]+) %\)", out)
        self.assertIsNotNone(numbers, out)
        self.assertEqual(numbers[1], "1")
        self.assertEqual(round(float(numbers[2]), 3), 0.047)
        self.assertEqual(numbers[3], "31")
        self.assertEqual(round(float(numbers[4]), 3), -0.035)
        self.assertIn("n=31: 1058 for k = 0; 1057 for the other 30\n", out)
        self.assertIn("n=30: 1093 for k = 0 3 7 11 15 18 22 26; 1092 for the other 22\n", out)

    def test_csv_of_independent_values(self):
        result = run("--odds", "--csv")
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(lines[0], "n1,n2,n3,n4,n5,weight,ratio")
        rows = [line.split(",") for line in lines[1:]]
        picks = [tuple(int(n) for n in row[:5]) for row in rows]
        self.assertEqual(picks, list(itertools.combinations(range(1, 32), 5)))
        weights = [int(row[5]) for row in rows]
        self.assertEqual(sum(weights), 32768 ** 5)
        for row, weight in zip(rows, weights):
            self.assertAlmostEqual(float(row[6]), weight * 169911 / 32768 ** 5, places=8, msg=row)
        least, most = min(weights), max(weights)
        self.assertEqual([" ".join(row[:5]) for row in rows if int(row[5]) == least], self.LEAST)
        self.assertEqual([" ".join(row[:5]) for row in rows if int(row[5]) == most], self.MOST)
        # A spread of picks against the sum over the orders they can be drawn in.
        sizes = bucket_sizes()
        for i in range(0, len(picks), 4999):
            self.assertEqual(weights[i], weight_by_orderings(picks[i], sizes), picks[i])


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
        (["--generator"], "go with --odds"),
        (["--csv"], "go with --odds"),
        (["--generator", "--csv"], "go with --odds"),
        (["--seed", "1", "--csv"], "go with --odds"),
        (["--odds", "--seed", "1"], "--odds takes no"),
        (["--time", "0", "--odds"], "--odds takes no"),
        (["--odds", "--draws", "2"], "--odds takes no"),
        (["--odds", "--generator", "--seed", "1"], "--odds takes no"),
        (["--odds", "--csv", "--bogus"], "unknown option"),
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
