"""The native tessavro-picks as the oracle, run in the time zone of the page it is
compared with, and its answers in the forms the page shows them."""
import csv
import functools
import io
import os
import re
import subprocess

import settings


@functools.lru_cache(maxsize=None)
def tool(*args, zone):
    """What the tool says, kept for the run: the count of every generator state that the
    odds are held to takes seconds of both cores, and the tests served ask for it again."""
    return subprocess.run([settings.PICKS, *args], env=dict(os.environ, TZ=zone), capture_output=True, text=True,
                          timeout=120)


def tool_ok(*args, zone="UTC"):
    result = tool(*args, zone=zone)
    if result.returncode != 0:
        raise AssertionError(f"tessavro-picks {args} in {zone}: status {result.returncode}: {result.stderr}")
    return result.stdout


def tool_replay(kind, start, draws, zone):
    """What the page should show for a start: seed, UTC, local form and picks, or the refusal."""
    result = tool(f"--{kind}", start, "--draws", str(draws), "--verbose", zone=zone)
    if result.returncode == 2:
        return {"reason": tool_reason(result.stderr)}
    if result.returncode != 0:
        raise AssertionError(f"tessavro-picks --{kind} {start}: {result.stderr}")
    if kind == "seed":
        seed = re.match(r"tessavro-picks: seed (\d+) ", result.stderr).group(1)
        utc = local = ""
    else:
        utc, local, seed = re.match(r"tessavro-picks: start (\S+) \((\S+)\), \d+ seconds since 1970, seed (\d+) ",
                                    result.stderr).groups()
    picks = [[str(press), line] for press, line in enumerate(result.stdout.splitlines())]
    return {"seed": seed, "utc": utc, "local": local, "picks": picks}


def tool_reason(stderr):
    """The reason of a refusal: the line without the tool's name, and the option and its
    value where it quotes them."""
    match = re.fullmatch(r"tessavro-picks: (?:--[a-z]+ '[^']*': )?(.*) \(try --help\)\n", stderr)
    if not match:
        raise AssertionError(f"not a refusal: {stderr!r}")
    return match.group(1)


def tool_refusal(*args, zone):
    result = tool(*args, zone=zone)
    if result.returncode != 2:
        raise AssertionError(f"tessavro-picks {args} was not refused: {result.stdout}{result.stderr}")
    return tool_reason(result.stderr)


def tool_find(pick, start, end, draws, zone):
    """The tool's lines as [line without the press, press]; without --draws when draws is 1."""
    args = ["--find", pick, "--from", start, "--to", end] + (["--draws", str(draws)] if draws != 1 else [])
    rows = []
    for line in tool_ok(*args, zone=zone).splitlines():
        match = re.fullmatch(r"(\S+ \S+)(?: press (\d+))?", line)
        rows.append([match.group(1), match.group(2) or "0"])
    return rows


def csv_ratios(*args):
    """The ratio to uniform of every pick, by its sorted numbers, from --odds --csv."""
    reader = csv.reader(io.StringIO(tool_ok("--odds", *args, "--csv")))
    header = next(reader)
    assert header[:5] == ["n1", "n2", "n3", "n4", "n5"] and header[-1] == "ratio", header
    return {tuple(sorted(int(n) for n in row[:5])): row[-1] for row in reader}
