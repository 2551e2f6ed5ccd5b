"""The checks scripts/lint runs, after it has configured the C++ trees:
    lint.py BUILDDIR JOBS KIND...
clang-tidy and cppcheck over the C++ of each KIND's tree (native, fuzz, mingw, wasm),
ESLint over the JavaScript, flake8 over the Python and shellcheck over the shell scripts;
non-zero on any finding. Run from the project's top, with Debian's Python.

A check that came out clean is not run again while nothing it read has changed; the
keys of the clean ones are kept in BUILDDIR/cache.json, and only clean results are kept.
Delete it to check everything again."""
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


def version(tool):
    return subprocess.run([tool, "--version"], capture_output=True, text=True).stdout


def read(path):
    """A file's bytes, or None when there is no such file: a configuration that is not
    there is one state of it."""
    try:
        return open(path, "rb").read()
    except FileNotFoundError:
        return None


# The lint itself is this file and the script that configures the trees and runs it.
lint_itself = [read(f) for f in ("scripts/lint", "scripts/lint.py")]
setup = sha(*(open(f, "rb").read() for f in (".clang-tidy", ".cppcheck-suppressions.xml")), *lint_itself,
            version("clang-tidy"), version("cppcheck"))
cache_file = os.path.join(build, "cache.json")
try:
    cache = json.load(open(cache_file))
except (OSError, ValueError):
    cache = {}
old_deps, old_clean = cache.get("depends", {}), set(cache.get("clean", []))

tidy_command = {}
for kind, entries in checks.items():
    for path, entry in entries:
        command = entry["command"] if "command" in entry else shlex.join(entry["arguments"])
        if kind == "mingw":
            command += " " + shlex.join(mingw_flags)
        tidy_command[kind, path] = command
# bugprone-dynamic-static-initializers runs only where statics are not made thread-safe,
# as on wasm32-wasi, which has no threads; there clang-tidy 14 reports every extern
# declaration of a global in a header, which initializes nothing, and the race it
# guards against cannot happen in a module that runs on one thread. Checking the module
# with a native command instead does not work: its wasm import attributes are unknown there.
tidy_options = {"wasm": ["--checks=-bugprone-dynamic-static-initializers"]}
ident = {k: sha(k[0], k[1], command, *tidy_options.get(k[0], [])) for k, command in tidy_command.items()}
entry_of = {(kind, path): entry for kind, entries in checks.items() for path, entry in entries}

# Each check's key, from the files it read last time; where that gives no clean result,
# the compiler lists them again (an include may have come or gone) and the key is made
# anew. A check whose files are unknown has no key and always runs.
deps = {ident[k]: old_deps.get(ident[k]) for k in tidy_command}


def tidy_key(k):
    read = contents(deps[ident[k]])
    return read and sha("clang-tidy", setup, ident[k], read)


def cppcheck_key(kind):
    read = [contents(deps[ident[kind, p]]) for p, _ in checks[kind]]
    return None if None in read else sha("cppcheck", setup, kind, *(ident[kind, p] for p, _ in checks[kind]), *read)


stale = {k for k in tidy_command if tidy_key(k) not in old_clean}
stale |= {(kind, p) for kind in checks if cppcheck_key(kind) not in old_clean for p, _ in checks[kind]}
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for k, listed in zip(stale, pool.map(lambda k: depends(entry_of[k]), stale)):
        deps[ident[k]] = listed

# The keys are taken before the checks run: a file edited meanwhile is checked again.
tidy_keys = {k: tidy_key(k) for k in tidy_command}
cppcheck_keys = {kind: cppcheck_key(kind) for kind in checks}
tidy_todo = [k for k in tidy_command if tidy_keys[k] is None or tidy_keys[k] not in old_clean]
cppcheck_todo = [kind for kind in checks if cppcheck_keys[kind] is None or cppcheck_keys[kind] not in old_clean]
clean = {tidy_keys[k] for k in tidy_command if k not in tidy_todo}
clean |= {cppcheck_keys[kind] for kind in checks if kind not in cppcheck_todo}

# clang-tidy runs every command its database has for a file: one database per build.
for kind, entries in checks.items():
    write("tidy-" + kind, [{"directory": entry["directory"], "file": entry["file"],
                            "command": tidy_command[kind, path]} for path, entry in entries])


def quiet(text):
    # clang-tidy's count of the warnings it hid in system headers is not a finding.
    return "".join(line for line in text.splitlines(True) if not re.search(r" warnings? generated\.$", line))


# Each run answers the keys of what came out clean (of those it was given), whether it
# found anything, and what it said.
def tidy(k):
    run = subprocess.run(["clang-tidy", "--quiet", *tidy_options.get(k[0], []),
                          "-p", os.path.join(build, "tidy-" + k[0]), k[1]], capture_output=True, text=True)
    said = run.stdout + quiet(run.stderr)
    ok = run.returncode == 0 and not said.strip()
    return ([tidy_keys[k]] if ok and tidy_keys[k] else []), not ok, said


def cppcheck(kind):
    run = subprocess.run(["cppcheck", *cppcheck_args, "--project=" + os.path.join(build, "db-" + kind,
                          "compile_commands.json"), *platform[kind]], capture_output=True, text=True)
    said = run.stdout + run.stderr
    ok = run.returncode == 0 and not said.strip()
    return ([cppcheck_keys[kind]] if ok and cppcheck_keys[kind] else []), not ok, said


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

# ESLint as npm installed it (node_modules/.package-lock.json names every package), the
# Node that runs it, its configuration, and the suppressions file it reads if there is one.
eslint_args = ["--config", "eslint.config.js", "--format", "json", "--no-warn-ignored"]
eslint_setup = sha("eslint", *eslint_args, read("eslint.config.js"), read("eslint-suppressions.json"),
                   read("node_modules/.package-lock.json"), version("node"), version(eslint), *lint_itself)
# flake8's version names its checkers' versions and the Python's.
flake8_args = ["--config", ".flake8"]
flake8_setup = sha("flake8", *flake8_args, read(".flake8"), version("flake8"), *lint_itself)
# A script's sourced files are found beside it (env.sh for tests/wine/*.sh) and checked
# as part of it; no .shellcheckrc from anywhere else changes what is checked.
shellcheck_args = ["--norc", "--external-sources", "--source-path=SCRIPTDIR", "--format=gcc"]
shellcheck_setup = sha("shellcheck", *shellcheck_args, version("shellcheck"), *lint_itself)


def file_key(setup, path):
    return sha(setup, path, read(path))


eslint_keys = {p: file_key(eslint_setup, p) for p in javascript}
flake8_keys = {p: file_key(flake8_setup, p) for p in python}
# shellcheck follows what a script sources, so every script's check may read every other
# script: they are checked together, or not at all.
shellcheck_key = sha(shellcheck_setup, *(file_key("", p) for p in shell))
eslint_todo = [p for p in javascript if eslint_keys[p] not in old_clean]
flake8_todo = [p for p in python if flake8_keys[p] not in old_clean]
shellcheck_todo = shell if shellcheck_key not in old_clean else []
clean |= {eslint_keys[p] for p in javascript if p not in eslint_todo}
clean |= {flake8_keys[p] for p in python if p not in flake8_todo}
if not shellcheck_todo:
    clean.add(shellcheck_key)


def run_eslint(paths):
    run = subprocess.run([eslint, *eslint_args, "--", *paths], capture_output=True, text=True)
    try:
        results = json.loads(run.stdout) if run.returncode in (0, 1) else None
    except ValueError:
        results = None
    if results is None:   # ESLint itself failed: nothing is known clean
        return [], True, run.stdout + run.stderr
    said, checked, ok = [], set(), []
    for result in results:
        path = os.path.relpath(result["filePath"], root)
        checked.add(path)
        for m in result["messages"]:
            severity = "error" if m.get("severity") == 2 else "warning"
            said.append(f"{path}:{m.get('line', 0)}:{m.get('column', 0)}: {severity}: {m['message']}"
                        f" [{m.get('ruleId') or 'eslint'}]\n")
        if not result["messages"] and path in eslint_keys:
            ok.append(eslint_keys[path])
    said += [f"{p}: ESLint did not check it\n" for p in paths if p not in checked]
    said.append(run.stderr)
    return ok, len(ok) < len(paths), "".join(said)


def run_flake8(paths):
    run = subprocess.run(["flake8", *flake8_args, "--", *paths], capture_output=True, text=True)
    said = run.stdout + run.stderr
    found = {line.split(":", 1)[0] for line in run.stdout.splitlines()}
    # A finding names its file; output that names none means flake8 itself failed.
    if run.returncode not in (0, 1) or run.stderr.strip() or not found <= set(paths):
        return [], True, said
    ok = [flake8_keys[p] for p in paths if p not in found]
    return ok, len(ok) < len(paths), said


def run_shellcheck(paths):
    run = subprocess.run(["shellcheck", *shellcheck_args, "--", *paths], capture_output=True, text=True)
    said = run.stdout + run.stderr
    ok = run.returncode == 0 and not said.strip()
    return ([shellcheck_key] if ok else []), not ok, said


def note(what, total, todo):
    skipped = total - len(todo)
    print(f"{what}: {', '.join(todo) if todo else 'nothing changed'}"
          + (f" ({skipped} of {total} unchanged since they were clean)" if skipped else ""), flush=True)


note("clang-tidy", len(tidy_command), [f"{p} ({kind})" for kind, p in sorted(tidy_todo, key=lambda k: k[1])])
note("cppcheck", len(checks), [f"the {kind} build" for kind in cppcheck_todo])
note("eslint", len(javascript), eslint_todo)
note("flake8", len(python), flake8_todo)
note("shellcheck", len(shell), shellcheck_todo)
findings = 0
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    # The short runs first: they are done while the C++ checks run.
    runs = [pool.submit(check, todo) for check, todo in ((run_eslint, eslint_todo), (run_flake8, flake8_todo),
                                                         (run_shellcheck, shellcheck_todo)) if todo]
    runs += [pool.submit(tidy, k) for k in tidy_todo] + [pool.submit(cppcheck, kind) for kind in cppcheck_todo]
    for done in concurrent.futures.as_completed(runs):
        ok, found, said = done.result()
        sys.stdout.write(said)
        sys.stdout.flush()
        clean.update(ok)
        findings += found

cache = {"depends": {ident[k]: deps[ident[k]] for k in tidy_command}, "clean": sorted(clean)}
with open(cache_file + ".new", "w") as out:
    json.dump(cache, out, indent=1)
os.replace(cache_file + ".new", cache_file)
if findings:
    sys.exit("lint: findings above")
print("lint: clean")
