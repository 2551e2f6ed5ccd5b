#!/usr/bin/python3
"""The test command's two tables:
    table.py plan BUILD_DIR          what runs after what and beside what, and the seconds of the
                                     longest chain each phase begins, from CTest's own
                                     view of tests/schedule
    table.py times JUNIT.xml OUT     how long each phase took and whether it passed, also
                                     written to OUT"""
import json
import subprocess
import sys
import xml.etree.ElementTree as ElementTree


def plan(build):
    shown = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], capture_output=True,
                           text=True, check=True).stdout
    rows = [("phase", "after", "makes", "not beside", "chain (s)")]
    for test in json.loads(shown)["tests"]:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        listed = lambda name: ", ".join(properties.get(name, [])) or "-"  # noqa: E731
        rows.append((test["name"], listed("FIXTURES_REQUIRED"), listed("FIXTURES_SETUP"), listed("RESOURCE_LOCK"),
                     f"{properties.get('COST', 0):.0f}"))
    widths = [max(len(row[i]) for row in rows) for i in range(len(rows[0]))]
    for row in rows:
        print("  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())


def times(junit, out):
    suite = ElementTree.parse(junit).getroot()
    lines = []
    for case in suite.iter("testcase"):
        if case.get("status") == "notrun" or case.find("skipped") is not None:
            result = "NOT RUN"
        elif case.find("failure") is not None or case.find("error") is not None:
            result = "FAILED"
        else:
            result = "ok"
        lines.append(f"{case.get('name'):<16} {float(case.get('time', 0)):5.0f} s  {result}")
    with open(out, "w") as phases:
        phases.write("\n".join(lines) + "\n")
    print(f"\n{'phase':<16} {'time':>7}")
    print("\n".join(lines))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "plan":
        plan(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "times":
        times(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)
