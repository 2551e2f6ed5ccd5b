"""The checks scripts/lint runs, after it has configured the C++ trees:
    lint.py BUILDDIR JOBS KIND...
clang-tidy and cppcheck over the C++ of each KIND's tree (native, fuzz, mingw, wasm),
ESLint over the JavaScript, flake8 over the Python and shellcheck over the shell scripts;
non-zero on any finding. Run from the project's top, with Debian's Python.

Every check is one command, clean when it exits 0 and says nothing. One that came out
clean is not run again while nothing it reads has changed: the key of each clean one, a
hash of its linter's version and configuration, the lint itself, its command and what it
reads, is kept in BUILDDIR/cache.json. Delete it to check everything again."""
import collections
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys

build, jobs, kinds = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
root = os.getcwd()
own = ("draw", "lib", "platform", "cli", "page", "app", "tests")

for tool in ("clang-tidy", "cppcheck", "flake8", "shellcheck", "node"):
    if not shutil.which(tool):
        sys.exit(f"lint: no {tool}; scripts/install-deps test installs it")
eslint = os.path.join("node_modules", ".bin", "eslint")
if not os.path.exists(eslint):
    sys.exit("lint: no ESLint in node_modules; scripts/install-deps test installs it")

# clang does not know Debian's versioned MinGW GCC folders (12-win32), so the C++ headers
# are the ones the MinGW compiler itself searches; the C headers come from the sysroot.
probe = subprocess.run(["x86_64-w64-mingw32-g++", "-xc++", "-E", "-v", "/dev/null"],
                       capture_output=True, text=True, check=True).stderr
searched = probe.split("search starts here:")[-1].split("End of search list.")[0].split()
cxx_headers = [d for d in searched if re.search(r"/include/c\+\+", d)]
if not cxx_headers:
    sys.exit("lint: found no MinGW C++ headers")
mingw_flags = ["--target=x86_64-w64-mingw32", "--sysroot=/usr/x86_64-w64-mingw32"]
for d in cxx_headers:
    mingw_flags += ["-isystem", d]

cppcheck_args = ["--enable=warning,performance,portability", "--std=c++17", "--language=c++",
                 "--inline-suppr", "--suppress-xml=.cppcheck-suppressions.xml", "--error-exitcode=1",
                 "--quiet", "--template={file}:{line}:{column}: {severity}: {message} [{id}]"]
platform = {"native": ["--platform=unix64", "--library=googletest"], "fuzz": ["--platform=unix64"],
            "mingw": ["--platform=win64", "--library=windows"], "wasm": ["--platform=unix32"]}


def write(name, entries):
    os.makedirs(os.path.join(build, name), exist_ok=True)
    with open(os.path.join(build, name, "compile_commands.json"), "w") as out:
        json.dump(entries, out, indent=1)


# One compile command per file (the program's main.cpp is built into several variants),
# only the project's own C++; a file that an earlier build already has is checked there,
# except that the Windows build checks the draw library again, as the program builds it.
checks, seen = {}, []   # kind: [(path, entry)]
for kind in kinds:
    entries, files = [], set()
    for entry in json.load(open(os.path.join(build, kind, "compile_commands.json"))):
        path = os.path.relpath(os.path.join(entry["directory"], entry["file"]), root)
        if kind in ("fuzz", "wasm") and path in seen:
            continue
        if path.split(os.sep)[0] in own and path.endswith(".cpp") and path not in files:
            files.add(path)
            entries.append((path, entry))
            if path not in seen:
                seen.append(path)
    checks[kind] = entries
    write("db-" + kind, [e for _, e in entries])

sources = {os.path.relpath(os.path.join(d, f), root)
           for top in own for d, _, names in os.walk(top) for f in names if f.endswith(".cpp")}
missing = sorted(sources - set(seen))
if missing:
    sys.exit("lint: no build compiles " + ", ".join(missing) + ", so it cannot be checked")


def sha(*parts):
    h = hashlib.sha256()
    for p in parts:
        h.update(p if isinstance(p, bytes) else str(p).encode())
        h.update(b"\0")
    return h.hexdigest()


def contents(paths):
    """A hash of what the files hold: the project's by their bytes, the system's headers
    by size and time (a package upgrade changes them); None when one is gone or unknown."""
    if paths is None:
        return None
    try:
        parts = []
        for p in paths:
            if os.path.isabs(p):
                info = os.stat(p)
                parts += [p, info.st_size, info.st_mtime_ns]
            else:
                parts += [p, open(p, "rb").read()]
        return sha(*parts)
    except OSError:
        return None


def depends(entry):
    """Every file the compiler reads for this entry, the source first: the project's as
    paths from its top, the rest as absolute paths; None if the compiler cannot say."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    command, skip = [], False
    for a in args:   # the same command, less its output and its own dependency file
        if skip:
            skip = False
        elif a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif a not in ("-c", "-MD", "-MMD", "-MP") and not a.startswith(("-MF", "-MT", "-MQ", "-o")):
            command.append(a)
    out = subprocess.run(command + ["-M", "-MF", "-"], cwd=entry["directory"], capture_output=True, text=True)
    if out.returncode != 0:
        return None
    names = out.stdout.replace("\\\n", " ").split(":", 1)[-1].split()
    paths = {os.path.realpath(os.path.join(entry["directory"], n)) for n in names}
    source = os.path.relpath(os.path.join(entry["directory"], entry["file"]), root)
    listed = sorted(os.path.relpath(p, root) if p.startswith(root + os.sep) else p for p in paths)
    return [source] + [p for p in listed if p != source]


def version(command):
    return subprocess.run([command, "--version"], capture_output=True, text=True).stdout


def read(path):
    """A file's bytes, or None when there is no such file: a configuration that is not
    there is one state of it."""
    try:
        return open(path, "rb").read()
    except FileNotFoundError:
        return None


tidy_command = {}
for kind, entries in checks.items():
    for path, entry in entries:
        command = entry["command"] if "command" in entry else shlex.join(entry["arguments"])
        if kind == "mingw":
            command += " " + shlex.join(mingw_flags)
        tidy_command[kind, path] = command
# clang-tidy runs every command its database has for a file: one database per build.
for kind, entries in checks.items():
    write("tidy-" + kind, [{"directory": entry["directory"], "file": entry["file"],
                            "command": tidy_command[kind, path]} for path, entry in entries])
# What each C++ file reads, as the compiler lists it now.
entry_of = {(kind, path): entry for kind, entries in checks.items() for path, entry in entries}
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    deps = dict(zip(entry_of, pool.map(depends, entry_of.values())))


def all_of(lists):
    """The lists joined, or None if any of them is unknown."""
    return None if None in lists else [p for listed in lists for p in listed]


# The project's other languages, each file found by its name or its first line.
def project_files():
    """Every file the project writes, as a path from its top: not git's own, what npm
    installs or Python caches, nor the outputs (build/, dist/, any CMake build tree, the
    lint's own)."""
    outputs = {os.path.realpath(build)}
    for d, dirs, names in os.walk("."):
        if os.path.realpath(d) in outputs or "CMakeCache.txt" in names:
            dirs[:] = []
            continue
        dirs[:] = sorted(n for n in dirs if n not in (".git", "node_modules", "__pycache__")
                         and not (d == "." and n in ("build", "dist")))
        for name in sorted(names):
            path = os.path.normpath(os.path.join(d, name))
            if os.path.isfile(path):
                yield path


def interpreter(path):
    """What the file's #! line runs (bash, python3, ...), or None."""
    with open(path, "rb") as f:
        first = f.readline(256)
    if not first.startswith(b"#!"):
        return None
    words = first[2:].decode("utf-8", "replace").split()
    if words and os.path.basename(words[0]) == "env":
        words = [w for w in words[1:] if not w.startswith("-")]
    return os.path.basename(words[0]) if words else None


javascript, python, shell = [], [], []
for path in project_files():
    runs = interpreter(path) or ""
    if path.endswith((".js", ".mjs", ".cjs")):
        javascript.append(path)
    elif path.endswith(".py") or re.fullmatch(r"python[0-9.]*", runs):
        python.append(path)
    elif path.endswith(".sh") or runs in ("sh", "bash", "dash", "ksh"):
        shell.append(path)

# bugprone-dynamic-static-initializers runs only where statics are not made thread-safe,
# as on wasm32-wasi, which has no threads; there clang-tidy 14 reports every extern
# declaration of a global in a header, which initializes nothing, and the race it
# guards against cannot happen in a module that runs on one thread. Checking the module
# with a native command instead does not work: its wasm import attributes are unknown there.
tidy_options = {"wasm": ["--checks=-bugprone-dynamic-static-initializers"]}
# The analyzer follows every path through a test's assertions, which the test framework's
# macros make many: over the tests it runs in its shallow mode, each function with little
# inlined into it (on one core, tests/parse_test.cpp in 1.4 s rather than 25).
shallow = ["--extra-arg=-Xclang", "--extra-arg=-analyzer-config", "--extra-arg=-Xclang", "--extra-arg=mode=shallow"]
# A script's sourced files are found beside it (env.sh for tests/wine/*.sh) and checked
# as part of it, so all are checked together; no .shellcheckrc from elsewhere counts.
shellcheck = ["shellcheck", "--norc", "--external-sources", "--source-path=SCRIPTDIR", "--format=gcc"]

Check = collections.namedtuple("Check", "label command given reads")
# Each linter: what its findings depend on besides the files (the versions its commands
# print, its configuration), and its checks, the short ones first: they are done while
# the C++ checks run. A check's `given` is what its command reads that is not a file
# (a compile command), `reads` the files it reads (None: not known, so always run).
linters = [
    # ESLint as npm installed it (node_modules/.package-lock.json names every package), with
    # the Node that runs it. Told of a file its configuration ignores, it says so.
    ("eslint", [eslint, "node"], ["eslint.config.js", "eslint-suppressions.json", "node_modules/.package-lock.json"],
     [Check(p, [eslint, "--config", "eslint.config.js", "--", p], "", [p]) for p in javascript]),
    ("flake8", ["flake8"], [".flake8"],
     [Check(p, ["flake8", "--config", ".flake8", "--", p], "", [p]) for p in python]),
    ("shellcheck", ["shellcheck"], [],
     [Check("the shell scripts", [*shellcheck, "--", *shell], "", shell)] if shell else []),
    ("clang-tidy", ["clang-tidy"], [".clang-tidy"],
     [Check(f"{path} ({kind})", ["clang-tidy", "--quiet", *tidy_options.get(kind, []),
                                 *(shallow if path.startswith("tests" + os.sep) else []),
                                 "-p", os.path.join(build, "tidy-" + kind), path],
            tidy_command[kind, path], deps[kind, path])
      for kind, path in sorted(tidy_command, key=lambda k: k[1])]),
    # cppcheck looks across the files of one build (its whole-program checks).
    ("cppcheck", ["cppcheck"], [".cppcheck-suppressions.xml"],
     [Check(f"the {kind} build", ["cppcheck", *cppcheck_args, *platform[kind],
                                  "--project=" + os.path.join(build, "db-" + kind, "compile_commands.json")],
            [entry for _, entry in entries], all_of([deps[kind, p] for p, _ in entries]))
      for kind, entries in checks.items()]),
]

cache_file = os.path.join(build, "cache.json")
try:
    old_clean = set(json.load(open(cache_file))["clean"])
except (OSError, ValueError, KeyError):
    old_clean = set()
# The keys are taken before the checks run: a file edited meanwhile is checked again.
lint_itself = [read(f) for f in ("scripts/lint", "scripts/lint.py")]
todo, clean = [], set()
for name, versions, configs, listed in linters:
    setup = sha(name, *map(version, versions), *map(read, configs), *lint_itself)
    stale = []
    for check in listed:
        read_now = contents(check.reads)
        key = read_now and sha(setup, *check.command, json.dumps(check.given), read_now)
        if key in old_clean:
            clean.add(key)
        else:
            stale.append(check.label)
            todo.append((check.command, key))
    skipped = len(listed) - len(stale)
    print(f"{name}: {', '.join(stale) if stale else 'nothing changed'}"
          + (f" ({skipped} of {len(listed)} unchanged since they were clean)" if skipped else ""), flush=True)


def run(command):
    """Whether the check came out clean, and what it said. clang-tidy's count of the
    warnings it hid in system headers is not a finding."""
    done = subprocess.run(command, capture_output=True, text=True)
    said = "".join(line for line in (done.stdout + done.stderr).splitlines(True)
                   if not re.search(r" warnings? generated\.$", line))
    return done.returncode == 0 and not said.strip(), said


findings = 0
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    runs = {pool.submit(run, command): key for command, key in todo}
    for done in concurrent.futures.as_completed(runs):
        ok, said = done.result()
        sys.stdout.write(said)
        sys.stdout.flush()
        if ok and runs[done]:
            clean.add(runs[done])
        findings += not ok

with open(cache_file + ".new", "w") as out:
    json.dump({"clean": sorted(clean)}, out, indent=1)
os.replace(cache_file + ".new", cache_file)
if findings:
    sys.exit("lint: findings above")
print("lint: clean")
