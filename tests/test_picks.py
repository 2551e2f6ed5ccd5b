"""Checks tessavro-picks from the outside: what it prints and how it refuses bad input."""
import datetime
import itertools
import os
import pty
import re
import subprocess
import sys
import time
import unittest

import first_difference

TOOL = None
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def run(*args, zone="UTC", **options):
    """Runs the tool in time zone `zone`; stdout and stderr as UTF-8 text unless redirected."""
    env = dict(os.environ, TZ=zone)
    if "stdout" in options or "stderr" in options:
        return subprocess.run([TOOL, *args], env=env, encoding="utf-8", **options)
    return subprocess.run([TOOL, *args], env=env, capture_output=True, encoding="utf-8")


def run_on_terminal(*args):
    """Runs the tool with its stderr a terminal: the run, its stdout piped, and what the
    terminal was shown, as bytes."""
    reader, writer = pty.openpty()
    result = run(*args, stdout=subprocess.PIPE, stderr=writer)
    os.close(writer)
    shown = b""
    while True:
        try:
            chunk = os.read(reader, 4096)
        except OSError:  # the terminal's other end is closed: all is read
            break
        if not chunk:
            break
        shown += chunk
    os.close(reader)
    return result, shown


class Replay(first_difference.TestCase):
    # Arguments that must print exactly these lines.
    CASES = [
        (["--seed", "1000000000"], ["3 8 9 11 19"]),
        (["--seed", "0x3B9ACA00"], ["3 8 9 11 19"]),
        (["--time", "1000000000"], ["3 8 9 11 19"]),
        (["--time", "2001-09-09T01:46:40Z"], ["3 8 9 11 19"]),
        (["--time", "2001-09-09 01:46:40Z"], ["3 8 9 11 19"]),
        (["--time", "2001-09-09t01:46:40z"], ["3 8 9 11 19"]),
        (["--time", "2001-09-09T10:46:40+09:00"], ["3 8 9 11 19"]),
        (["--time", "2001-09-09T10:46:40+0900"], ["3 8 9 11 19"]),
        (["--time", "2001-09-09T10:46:40+09"], ["3 8 9 11 19"]),
        (["--time", "2001-09-08T21:46:40-04:00"], ["3 8 9 11 19"]),
        (["--time", "2001-09-09T01:46:40"], ["3 8 9 11 19"]),
        (["--time", "2001/9/9 1:46:40Z"], ["3 8 9 11 19"]),
        (["--time", "2001年9月9日(日) 10時46分40秒+09:00"], ["3 8 9 11 19"]),
        # Full width, as a Japanese input method types it.
        (["--time", "２００１－０９－０９Ｔ１０：４６：４０＋０９：００"], ["3 8 9 11 19"]),
        (["--time", "１０００００００００"], ["3 8 9 11 19"]),
        (["--seed", "０ｘ３Ｂ９ＡＣＡ００"], ["3 8 9 11 19"]),
        (["--draws", "２", "--seed", "０"], ["1 2 3 12 14", "6 7 18 23 30"]),
        (["--draws", "2", "--seed", "0"], ["1 2 3 12 14", "6 7 18 23 30"]),
        # The clock is taken modulo 2^32: 2106-02-07T06:28:16Z is 2^32 seconds.
        (["--time", "4294967296", "--draws", "2"], ["1 2 3 12 14", "6 7 18 23 30"]),
        (["--time", "2106-02-07T06:28:16Z", "--draws", "2"], ["1 2 3 12 14", "6 7 18 23 30"]),
        # Bit 31 of the seed never reaches the picks: 2^31 seconds on, the same ones.
        (["--time", "2038-01-19T03:14:08Z", "--draws", "2"], ["1 2 3 12 14", "6 7 18 23 30"]),
        (["--time", "2069-09-27T05:00:48Z"], ["3 8 9 11 19"]),
    ]
    # Local times, each in its time zone.
    LOCAL_CASES = [
        ("Asia/Tokyo", "2001-09-09T10:46:40", "3 8 9 11 19"),
        ("Asia/Tokyo", "2001-09-09 10:46:40", "3 8 9 11 19"),
        ("America/New_York", "2001-09-08T21:46:40", "3 8 9 11 19"),
        ("Asia/Tokyo", "1970-01-01T09:00:00", "1 2 3 12 14"),
        ("Asia/Tokyo", "1970-01-01T09:00", "1 2 3 12 14"),
        ("Asia/Tokyo", "2001年9月9日(日) 10時46分40秒", "3 8 9 11 19"),
        ("Asia/Tokyo", "２００１年９月９日（日）　１０：４６：４０", "3 8 9 11 19"),
        ("Europe/Berlin", "2001/9/9 3:46:40", "3 8 9 11 19"),
    ]

    def test_known_picks(self):
        cases = [(args, "UTC", lines) for args, lines in self.CASES]
        cases += [(["--time", time], zone, [line]) for zone, time, line in self.LOCAL_CASES]
        for args, zone, lines in cases:
            with self.subTest(args=args, zone=zone):
                result = run(*args, zone=zone)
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

    def test_help_anywhere_and_version(self):
        for args in (["--help"], ["-h"], ["--seed", "1", "-h"], ["--bogus", "--help"], ["--odds", "--help"],
                     ["--seed", "--help"]):
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertTrue(result.stdout.startswith("usage: tessavro-picks"), result.stdout)
                for option in ("--seed", "--time", "--draws", "--find", "--from", "--to", "--verbose", "--odds",
                               "--generator", "--csv", "--version"):
                    self.assertIn(option, result.stdout)
        # The version is the project's, from the build's one place for it.
        with open(os.path.join(ROOT, "CMakeLists.txt")) as cmake:
            version = re.search(r"project\(Tessavro VERSION (\S+)", cmake.read())[1]
        result = run("--version")
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, f"tessavro-picks {version}\n", ""))

    def test_verbose_says_the_second_and_seed_used(self):
        cases = [
            (["--time", "2001-09-09T10:46:40"], "Asia/Tokyo",
             "start 2001-09-09T01:46:40Z (2001-09-09T10:46:40+09:00), 1000000000 seconds since 1970, "
             "seed 1000000000 (0x3B9ACA00)"),
            (["--time", "2106-02-07T06:28:17Z"], "UTC",
             "start 2106-02-07T06:28:17Z (2106-02-07T06:28:17+00:00), 4294967297 seconds since 1970, "
             "seed 1 (0x00000001)"),
            (["--seed", "0x3B9ACA00"], "UTC", "seed 1000000000 (0x3B9ACA00)"),
        ]
        for args, zone, header in cases:
            with self.subTest(args=args):
                result = run(*args, "--verbose", zone=zone)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, f"tessavro-picks: {header}\n")
                self.assertEqual(result.stdout, run(*args, zone=zone).stdout)

    def test_write_error_is_reported_with_status_1(self):
        for args in (["--help"], ["--version"], ["--seed", "1"], ["--seed", "1", "--draws", "100000"], ["--odds"],
                     ["--odds", "--csv"], ["--find", "3 8 9 11 19", "--from", "2001-09-09T00:00:00Z",
                                           "--to", "2001-09-10T00:00:00Z"]):
            with self.subTest(args=args), open("/dev/full", "w") as full:
                result = run(*args, stdout=full, stderr=subprocess.PIPE)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
                self.assertIn("cannot write the output", result.stderr)


class Find(first_difference.TestCase):
    WINDOW = ["--from", "2001-09-09T00:00:00Z", "--to", "2001-09-10T00:00:00Z"]

    def find(self, *args, zone="UTC"):
        result = run("--find", *args, zone=zone)
        self.assertEqual((result.returncode, result.stderr), (0, ""), args)
        return result.stdout.splitlines()

    def test_lists_the_known_start_in_utc_and_local_time(self):
        for zone, line in (("UTC", "2001-09-09T01:46:40Z 2001-09-09T01:46:40+00:00"),
                           ("Asia/Tokyo", "2001-09-09T01:46:40Z 2001-09-09T10:46:40+09:00"),
                           ("America/New_York", "2001-09-09T01:46:40Z 2001-09-08T21:46:40-04:00")):
            with self.subTest(zone=zone):
                lines = self.find("19 11 9 8 3", *self.WINDOW, zone=zone)
                self.assertIn(line, lines)
        # The same pick however it is written, and the same window however its ends are.
        self.assertEqual(self.find("3,8,9,11,19", "--from", "2001-09-09T09:00:00+09:00", "--to", "1000080000"),
                         self.find("19 11 9 8 3", *self.WINDOW))
        self.assertEqual(self.find("３、８、９、１１、１９", "--from", "２００１年９月９日（日）　０時", "--to", "2001/9/10 0:00"),
                         self.find("19 11 9 8 3", *self.WINDOW))

    def test_every_line_replays_to_the_pick(self):
        for args in (["7 13 21 25 30"], ["7 13 21 25 30", "--draws", "4"]):
            with self.subTest(args=args):
                lines = self.find(*args, "--from", "2026-01-01T00:00:00Z", "--to", "2026-03-01T00:00:00Z")
                self.assertGreater(len(lines), 10)
                for line in lines:
                    fields = line.split(" ")
                    press = int(fields[3]) if len(fields) == 4 else 0
                    self.assertEqual(len(fields), 4 if "--draws" in args else 2, line)
                    # Both forms name one second; the tool is asked only once a line, as
                    # a process start is most of what this test costs under the sanitizers.
                    self.assertEqual(datetime.datetime.fromisoformat(fields[1]),
                                     datetime.datetime.fromisoformat(fields[0].replace("Z", "+00:00")), line)
                    replay = run("--time", fields[0], "--draws", str(press + 1)).stdout.splitlines()
                    self.assertEqual(replay[-1], "7 13 21 25 30", line)

    def test_window_includes_both_ends(self):
        at = "2001-09-09T01:46:40Z"
        self.assertEqual(self.find("3 8 9 11 19", "--from", at, "--to", at), [at + " 2001-09-09T01:46:40+00:00"])
        self.assertEqual(self.find("3 8 9 11 19", "--from", "1000000001", "--to", "1000000100"), [])

    def test_any_number_of_threads_writes_the_same_bytes(self):
        # Local times across changes of the clocks, each zone's and none, in a window the
        # tool scans, one it works back over, and the whole clock.
        cases = [
            (["4 9 17 22 30", "--from", "2021-03-01T00:00:00Z", "--to", "2021-03-20T00:00:00Z", "--draws", "3"],
             ["America/New_York", "Australia/Lord_Howe"]),
            (["4 9 17 22 30", "--from", "1990-01-01T00:00:00Z", "--to", "2030-01-01T00:00:00Z", "--draws", "2"],
             ["Europe/London", "America/Sao_Paulo"]),
            (["4 9 17 22 30", "--from", "1970-01-01T00:00:00Z", "--to", "2106-02-07T06:28:15Z", "--draws", "3"],
             ["America/New_York", "Asia/Tokyo", None]),
        ]
        for args, zones in cases:
            for zone in zones:
                env = dict(os.environ, TZ=zone) if zone else {k: v for k, v in os.environ.items() if k != "TZ"}
                outputs = {}
                for threads in ("1", "3", "8"):
                    result = subprocess.run([TOOL, "--find", *args, "--threads", threads], env=env,
                                            capture_output=True)
                    self.assertEqual((result.returncode, result.stderr), (0, b""), (args, zone, threads))
                    outputs[threads] = result.stdout
                with self.subTest(args=args, zone=zone):
                    self.assertGreater(outputs["1"].count(b"\n"), 20)
                    self.assertEqual(outputs["3"].decode(), outputs["1"].decode())
                    self.assertEqual(outputs["8"].decode(), outputs["1"].decode())

    def test_progress_on_a_terminal_for_a_long_search(self):
        # Some seconds on one thread, and few starts.
        args = ["--find", "4 9 17 22 30", "--from", "2001-09-09T00:00:00Z", "--to", "2001-09-09T03:00:00Z",
                "--draws", "200000", "--threads", "1"]
        started = time.monotonic()
        shown_run, shown = run_on_terminal(*args)
        seconds = time.monotonic() - started
        self.assertEqual(shown_run.returncode, 0)
        self.assertGreater(seconds, 1.5, "the search was too quick to show its progress")
        steps = [int(percent) for percent in re.findall(rb"\rsearching: +(\d+) %", shown)]
        self.assertGreater(len(steps), 2, shown[:200])
        self.assertEqual(steps, sorted(steps))
        self.assertTrue(shown.endswith(b"\r") and b"searching" not in shown.rsplit(b"\r", 2)[-2], shown[-80:])
        # With stderr not a terminal, nothing on it, and the same lines.
        quiet = run(*args)
        self.assertEqual((quiet.returncode, quiet.stderr), (0, ""))
        self.assertEqual(quiet.stdout, shown_run.stdout)
        self.assertGreater(quiet.stdout.count("\n"), 100)

    def test_verbose_says_what_it_looked_for_and_found(self):
        result = run("--find", "19 11 9 8 3", *self.WINDOW, "--verbose")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr.splitlines(), [
            "tessavro-picks: looking for 3 8 9 11 19 in the pick on opening of every start"
            " from 2001-09-09T00:00:00Z to 2001-09-10T00:00:00Z",
            f"tessavro-picks: {len(result.stdout.splitlines())} found among 86401 seconds"])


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


class Odds(first_difference.TestCase):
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

    def test_plain_words_come_first_and_agree_with_the_figures(self):
        result = run("--odds")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.check_plain_words(result.stdout, "weight", self.MOST[0], self.LEAST[0], len(self.LEAST) - 1)

    def check_plain_words(self, out, figure, most, least, more_least):
        """The first line, for players, against the detailed lines after it."""
        first = out.splitlines()[0]
        line = re.fullmatch(r"In plain words: [^,]+, pick (.+) comes up most, ([\d.]+) % more often than a fair "
                            r"choice would show it, and (.+) least, ([\d.]+) % less often; that changes which numbers "
                            r"you see, not your chance of winning: in a fair draw every pick wins with the same "
                            r"chance, 1 in 169,911\.", first)
        self.assertIsNotNone(line, first)
        self.assertEqual(line[1], most)
        self.assertEqual(line[3], least + (f" (and {more_least} more)" if more_least else ""))
        ratios = {label: float(re.search(r"^%s: +%s \d+, ratio ([\d.]+)" % (label, figure), out, re.M)[1])
                  for label in ("most likely", "least likely")}
        self.assertEqual(line[2], "%.2f" % (100 * (ratios["most likely"] - 1)))
        self.assertEqual(line[4], "%.2f" % (100 * (1 - ratios["least likely"])))

    # Two counts of all 2^32 states take minutes under the sanitizers, which the same
    # counting code already runs under over ranges (odds_tests): the native tree runs these.
    @unittest.skipIf(os.environ.get("TESSAVRO_WHOLE_COUNTS") == "0", "the whole counts run in the native tree")
    def test_generator_report_and_its_progress_on_a_terminal(self):
        # stderr a terminal: a running count there, cleared at the end.
        csv, shown = run_on_terminal("--odds", "--generator", "--csv")
        self.assertEqual(csv.returncode, 0)
        self.assertIn(b"counting all 2^32 generator states:   0 %", shown)
        self.assertIn(b"counting all 2^32 generator states: 100 %", shown)
        self.assertTrue(shown.endswith(b"\r"), shown[-80:])

        # The summary, with stderr not a terminal and so left empty, against the counts.
        result = run("--odds", "--generator")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        rows = [line.split(",") for line in csv.stdout.splitlines()[1:]]
        counts = {" ".join(row[:5]): int(row[5]) for row in rows}
        self.assertEqual(sum(counts.values()), 2 ** 32)
        most = max(counts, key=counts.get)
        least = min(counts, key=counts.get)
        self.check_plain_words(result.stdout, "states", most, least,
                               sum(1 for c in counts.values() if c == counts[least]) - 1)
        expected = 2 ** 32 / 169911
        chi_square = sum((c - expected) ** 2 / expected for c in counts.values())
        self.assertIn("chi-square against uniform: %.1f, 169910 degrees of freedom\n" % chi_square, result.stdout)
        self.assertIn("ones it is %.1f, where independent uniform draws would give 169910 give or take 583)"
                      % (chi_square / 2), result.stdout)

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


class BadInput(first_difference.TestCase):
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
        (["--odds", "--verbose"], "--odds takes no --verbose"),
        (["--odds", "--find", "1 2 3 4 5"], "--odds takes no --find"),
        # Times refused for a reason the message names.
        (["--time", "2016-12-31T23:59:60Z"], "leap second"),
        (["--time", "1969-12-31T23:59:59Z"], "before 1970"),
        (["--time", "1970-01-01T08:59:59+09:00"], "before 1970"),
        (["--time", "2100-02-29T00:00:00Z"], "February 2100 has 28 days"),
        (["--time", "2001-09-09T10:46:40+24:00"], "no offset from UTC"),
        (["--time", "253402300800"], "after 9999"),
        (["--time", "2001-09-09T10"], "not a time"),
        (["--time", "2026/1/5 5:0"], "not a time"),
        (["--time", "2027年1月1日(土) 22:15:03"], "wrong weekday: 2027-01-01 is a Friday"),
        # A refusal quotes full-width text as it was read.
        (["--time", "２００１－０９－０９Ｔ１０：４６：４０＋２４：００"], "+24:00 is no offset from UTC"),
        (["--find", "３ ８ ９ １１ ３２", "--from", "0", "--to", "1"], "'32' is not a number from 1 to 31"),
        (["--seed", "1", "--draws", "０"], "--draws"),
        # Repeated options.
        (["--seed", "1", "--seed", "2"], "--seed given twice"),
        (["--seed", "1", "--draws", "2", "--draws", "3"], "--draws given twice"),
        (["--odds", "--odds"], "--odds given twice"),
        (["--seed", "1", "--verbose", "--verbose"], "--verbose given twice"),
        # --find, its pick and its window.
        (["--find", "3 8 9 11", "--from", "0", "--to", "1"], "--find '3 8 9 11': a pick is five different numbers"),
        (["--find", "3 8 9 11 32", "--from", "0", "--to", "1"], "'32' is not a number from 1 to 31"),
        (["--find", "3 8 9 9 19", "--from", "0", "--to", "1"], "9 comes twice"),
        (["--find", "3 8 9 11 19", "--from", "0"], "--find wants --from and --to"),
        (["--find", "3 8 9 11 19", "--to", "0"], "--find wants --from and --to"),
        (["--find", "3 8 9 11 19", "--from", "2", "--to", "1"], "is after --to"),
        (["--find", "3 8 9 11 19", "--from", "2016-12-31T23:59:60Z", "--to", "1"], "--from '2016-12-31T23:59:60Z'"),
        (["--find", "3 8 9 11 19", "--from", "0", "--to", "2100-02-29T00:00:00Z"], "--to '2100-02-29T00:00:00Z'"),
        (["--find", "3 8 9 11 19", "--from", "0", "--to", "1", "--seed", "1"], "--find takes no --seed"),
        (["--find", "3 8 9 11 19", "--from", "0", "--to", "1", "--draws", "0"], "--draws"),
        # --threads, a count, and only where there is work to share out.
        (["--find", "3 8 9 11 19", "--from", "0", "--to", "1", "--threads", "0"],
         "--threads '0': not a count from 1 to 64"),
        (["--find", "3 8 9 11 19", "--from", "0", "--to", "1", "--threads", "-1"], "not a count from 1 to 64"),
        (["--find", "3 8 9 11 19", "--from", "0", "--to", "1", "--threads", "x"], "--threads 'x'"),
        (["--find", "3 8 9 11 19", "--from", "0", "--to", "1", "--threads", "65"], "not a count from 1 to 64"),
        (["--find", "3 8 9 11 19", "--from", "0", "--to", "1", "--threads", "99999999999999999999"], "--threads"),
        (["--find", "3 8 9 11 19", "--from", "0", "--to", "1", "--threads"], "missing value for --threads"),
        (["--odds", "--generator", "--threads", "0"], "--threads '0'"),
        (["--seed", "1", "--threads", "2"], "--threads goes with --find or --odds --generator"),
        (["--odds", "--threads", "2"], "--threads goes with --find or --odds --generator"),
        (["--seed", "1", "--from", "0"], "--from goes with --find"),
        (["--time", "0", "--to", "0"], "--to goes with --find"),
        # A quoted value keeps the complaint on one line, whatever bytes it holds.
        (["--seed", "1\n2"], "--seed '1\\x0A2'"),
        (["--find", "3 8 9\r\n11 19", "--from", "0", "--to", "1"], "'9\\x0D\\x0A11' is not a number"),
        (["--bogus\x7f\x1b[2J"], "unknown option: '--bogus\\x7F\\x1B[2J'"),
    ]
    # Local times that the clocks skip or show twice, in their zones.
    ZONE_CASES = [
        ("America/New_York", ["--time", "2021-03-14T02:30:00"], "no such local time in TZ=America/New_York"),
        ("America/New_York", ["--time", "2021-11-07T01:30:00"], "comes twice in TZ=America/New_York"),
        ("America/New_York", ["--find", "1 2 3 4 5", "--from", "2021-11-07 01:30:00", "--to", "2021-11-08T00:00:00"],
         "-04:00 or -05:00"),
        ("Europe/London", ["--time", "2021-03-28 01:30:00"], "the clocks skip it"),
        ("Europe/Berlin", ["--time", "2024/3/31 2:30"], "no such local time in TZ=Europe/Berlin"),
        ("America/New_York", ["--time", "2021年11月7日(日) 1時30分"], "-04:00 or -05:00"),
    ]

    def test_refused_with_one_line_and_status_2(self):
        cases = [("UTC", args, word) for args, word in self.CASES] + self.ZONE_CASES
        for zone, args, word in cases:
            with self.subTest(args=args, zone=zone):
                result = run(*args, zone=zone)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
                self.assertIn(word, result.stderr)


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    unittest.main()
