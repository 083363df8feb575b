#!/usr/bin/env bash
# Every source compiled on its own, as a file-by-file build compiles it: clang parses each translation unit alone
# (no code, warnings as errors), so an include that a batched build's neighbours supplied is missed here.
# The standard library's headers come from one precompiled header (they are most of each parse); the project's
# own headers never do, so a missing project include is always found.
#
# Usage: scripts/check_sources.sh [--changed N]
#   --changed N: only the sources and headers (each alone) changed in the last N commits (CI: the whole tree takes
#                about ten minutes on two cores).
set -euo pipefail
cd "$(dirname "$0")/.."
changed=""
if [ "${1:-}" = "--changed" ]; then changed=${2:?"--changed needs a number of commits"}; fi

build=build/sources
clang=clang++-16
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=$clang -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-Werror \
  -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DHR_SYNTAX_ONLY=ON -DHR_UNITY=0 -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

rm -f "$build"/std-*.pch
list="$build/sources.txt"
python3 - "$build/compile_commands.json" "$build" "$changed" "$clang" >"$list" <<'EOF'
import hashlib, json, os, re, shlex, subprocess, sys
commands, build, changed, clang = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3], sys.argv[4]
root = os.getcwd()
entries = [e for e in json.load(open(commands)) if not os.path.relpath(e["file"], root).startswith("cmake/")]
pchs = {}


def job(entry, source=None):
    # The compile step only (the rule touches its object afterwards); the precompiled standard headers first.
    args = shlex.split(entry["command"].split(" && ")[0])
    args = [a for a in args if a not in ("/usr/bin/ccache",)]
    # A precompiled header must be made with the same macros as the source that takes it (the tests define more).
    macros = [a for a in args if a.startswith(("-D", "-U"))]
    key = " ".join(sorted(macros))
    if key not in pchs:
        pchs[key] = os.path.join(build, f"std-{hashlib.sha1(key.encode()).hexdigest()[:12]}.pch")
        subprocess.run([clang, "-std=c++20", *macros, "-x", "c++-header", "scripts/std_headers.hpp", "-o", pchs[key]],
                       check=True)
    at = args.index("-fsyntax-only")
    args[at + 1:at + 1] = ["-include-pch", pchs[key]]
    if source:
        # A header parsed alone, with the flags of a source of its kind.
        at = args.index(entry["file"])
        # Parsed as a main file, its own constants and file-local helpers count as unused: that is no fault of it.
        args[at:at + 1] = ["-Wno-pragma-once-outside-header", "-Wno-unused-const-variable", "-Wno-unused-function",
                           "-x", "c++", os.path.join(root, source)]
    return {"dir": entry["directory"], "args": args}


if not changed:
    jobs = [job(e) for e in entries]
else:
    # The sources changed in the last commits, and each changed header on its own: a header that needs an include
    # it lacks fails here whoever includes it.
    out = subprocess.run(["git", "log", f"-{changed}", "--name-only", "--format="], capture_output=True, text=True,
                         check=True).stdout.split()
    files = sorted({f for f in out if os.path.exists(f)})
    jobs = [job(e) for e in entries if os.path.relpath(e["file"], root) in files]
    test_like = next(e for e in entries if "GTEST_HAS_PTHREAD" in e["command"])
    library_like = next(e for e in entries if "-D_DEFAULT_SOURCE" in e["command"] and "HR_SOURCE_DIR" not in e["command"])
    for f in files:
        # The include check's sample trees are not meant to compile.
        if f.endswith(".hpp") and not f.startswith(("scripts/", "cmake/", "tests/layering/")):
            jobs.append(job(test_like if f.startswith(("tests/", "bench/", "fuzz/")) else library_like, f))
for j in jobs:
    print(json.dumps(j))
EOF

count=$(wc -l <"$list")
echo "Kompilacja każdego źródła osobno: $count"
failed=0
python3 - "$list" "${HR_JOBS:-$(nproc)}" <<'EOF' || failed=1
import json, subprocess, sys
from concurrent.futures import ThreadPoolExecutor
jobs = [json.loads(l) for l in open(sys.argv[1])]
def run(j):
    r = subprocess.run(j["args"], cwd=j["dir"], capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr
bad = 0
with ThreadPoolExecutor(int(sys.argv[2])) as pool:
    for code, out in pool.map(run, jobs):
        if code != 0:
            bad += 1
            sys.stdout.write(out)
print(f"{bad} of {len(jobs)} sources do not compile on their own" if bad else "every source compiles on its own")
sys.exit(1 if bad else 0)
EOF
exit $failed
