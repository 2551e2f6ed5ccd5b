"""The checks scripts/lint runs, after it has configured the C++ trees:
    lint.py BUILDDIR JOBS KIND...
clang-tidy and cppcheck over the C++ of each KIND's tree (native, fuzz, mingw, wasm);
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
import subprocess
import sys

build, jobs, kinds = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
root = os.getcwd()
own = ("draw", "lib", "platform", "cli", "page", "app", "tests")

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


# The lint itself is this file and the script that configures the trees and runs it.
setup = sha(*(open(f, "rb").read() for f in (".clang-tidy", ".cppcheck-suppressions.xml", "scripts/lint",
                                             "scripts/lint.py")),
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
todo_keys = {**{k: tidy_keys[k] for k in tidy_todo}, **{kind: cppcheck_keys[kind] for kind in cppcheck_todo}}

# clang-tidy runs every command its database has for a file: one database per build.
for kind, entries in checks.items():
    write("tidy-" + kind, [{"directory": entry["directory"], "file": entry["file"],
                            "command": tidy_command[kind, path]} for path, entry in entries])


def quiet(text):
    # clang-tidy's count of the warnings it hid in system headers is not a finding.
    return "".join(line for line in text.splitlines(True) if not re.search(r" warnings? generated\.$", line))


def tidy(k):
    run = subprocess.run(["clang-tidy", "--quiet", *tidy_options.get(k[0], []),
                          "-p", os.path.join(build, "tidy-" + k[0]), k[1]], capture_output=True, text=True)
    return k, run.returncode, run.stdout + quiet(run.stderr)


def cppcheck(kind):
    run = subprocess.run(["cppcheck", *cppcheck_args, "--project=" + os.path.join(build, "db-" + kind,
                          "compile_commands.json"), *platform[kind]], capture_output=True, text=True)
    return kind, run.returncode, run.stdout + run.stderr


def note(what, total, todo):
    skipped = total - len(todo)
    print(f"{what}: {', '.join(todo) if todo else 'nothing changed'}"
          + (f" ({skipped} of {total} unchanged since they were clean)" if skipped else ""), flush=True)


note("clang-tidy", len(tidy_command), [f"{p} ({kind})" for kind, p in sorted(tidy_todo, key=lambda k: k[1])])
note("cppcheck", len(checks), [f"the {kind} build" for kind in cppcheck_todo])
findings = 0
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    runs = [pool.submit(tidy, k) for k in tidy_todo] + [pool.submit(cppcheck, kind) for kind in cppcheck_todo]
    for done in concurrent.futures.as_completed(runs):
        key, status, said = done.result()
        sys.stdout.write(said)
        sys.stdout.flush()
        if status == 0 and not said.strip():
            if todo_keys[key]:
                clean.add(todo_keys[key])
        else:
            findings += 1

cache = {"depends": {ident[k]: deps[ident[k]] for k in tidy_command}, "clean": sorted(clean)}
with open(cache_file + ".new", "w") as out:
    json.dump(cache, out, indent=1)
os.replace(cache_file + ".new", cache_file)
if findings:
    sys.exit("lint: findings above")
print("lint: clean")
