"""The tool as a whole process on 1, 2, 4, ... of the cores it may use, pinned with taskset.

Usage: threads.py TESSAVRO-PICKS [--quick | --smoke] [--cores LIST]
Prints, for a whole-clock --find --draws 10 and for --odds --generator, the median time
of each number of cores (the first N of LIST, taskset -c, and --threads N) and how many
times as fast as on one it is; then a whole-clock --find --draws 100 on one core with TZ
set and unset. The output goes to /dev/null. LIST is as taskset takes it (default: the
cores this process may use). --quick runs each once less often and leaves out the count
on more than two cores; --smoke runs each once, on one core.
"""
import os
import statistics
import subprocess
import sys
import time

PICK = "4 9 17 22 30"
WHOLE_CLOCK = ["--from", "1970-01-01T00:00:00Z", "--to", "2106-02-07T06:28:15Z"]


def parse_cores(text):
    cores = []
    for part in text.split(","):
        first, _, last = part.partition("-")
        cores += range(int(first), int(last or first) + 1)
    return cores


def median_seconds(command, cores, runs, env):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(["taskset", "-c", ",".join(map(str, cores)), *command], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def table(title, tool, args, counts, cores, runs, env):
    print(f"{title}, median of {runs}")
    one = None
    for count in counts:
        seconds = median_seconds([tool, *args, "--threads", str(count)], cores[:count], runs, env)
        one = one or seconds
        print(f"  {count:2d} core{'s' if count > 1 else ' '} (taskset -c {','.join(map(str, cores[:count]))}):"
              f" {seconds * 1e3:8.1f} ms  {one / seconds:5.2f}x")


def main():
    args = sys.argv[1:]
    tool = args.pop(0)
    mode = args.pop(0) if args and args[0] in ("--quick", "--smoke") else ""
    cores = sorted(os.sched_getaffinity(0))
    if args[:1] == ["--cores"]:
        cores = parse_cores(args[1])
    counts = [n for n in (1, 2, 3, 4, 6, 8, 12, 16, 32, 64) if n <= len(cores)]
    runs = {"": 11, "--quick": 5, "--smoke": 1}[mode]
    if mode == "--smoke":
        counts = [1]
    tokyo = dict(os.environ, TZ="Asia/Tokyo")
    print(f"{len(os.sched_getaffinity(0))} cores to run on; the cores used: {','.join(map(str, cores))}")
    table(f"--find \"{PICK}\", the whole clock, --draws 10, TZ=Asia/Tokyo", tool,
          ["--find", PICK, *WHOLE_CLOCK, "--draws", "10"], counts, cores, runs, tokyo)
    table("--odds --generator", tool, ["--odds", "--generator"], counts[:2] if mode == "--quick" else counts,
          cores, max(runs // 4, 1), tokyo)
    unset = {k: v for k, v in os.environ.items() if k != "TZ"}
    print(f"--find \"{PICK}\", the whole clock, --draws 100, one core, median of {runs}")
    for name, env in (("TZ=Asia/Tokyo", tokyo), ("TZ unset", unset)):
        seconds = median_seconds([tool, "--find", PICK, *WHOLE_CLOCK, "--draws", "100", "--threads", "1"], cores[:1],
                                 runs, env)
        print(f"  {name:14s} {seconds * 1e3:8.1f} ms")


if __name__ == "__main__":
    main()
