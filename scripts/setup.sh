#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then configures and builds.
# Usage: scripts/setup.sh [release|test|werror|clang|fuzz] [TARGET...]   (into build/<kind>: release: everything
# optimised (GCC), benchmarks included, no tests; test: with sanitizers (clang); werror: GCC Release with warnings as
# errors; clang: everything parsed by clang with warnings as errors, tests and benchmarks included; fuzz: the
# libFuzzer targets)
# HR_WERROR=1 turns warnings into errors in the test and release builds too (CI does).
# With targets only those are built; HR_QUIET=1 shows one progress line instead of the build's output (the output
# is kept in build/<kind>/build.log and shown when the build fails).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}

mapfile -t wanted < <(grep -v '^\s*#' "$root/scripts/packages.txt" | grep -v '^\s*$')
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The clang builds use clang 16: Debian's default clang (14) crashes on some of the code page literals.
clang=clang++-16
# -Wrestrict and -Wmaybe-uninitialized stay warnings with GCC: GCC 12 raises them falsely inside libstdc++
# (`"x" + std::string`, a std::optional<std::string> member).
gcc_werror="-Werror -Wno-error=restrict -Wno-error=maybe-uninitialized"
case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DHR_TESTS=OFF)
           # CI: the same code (-g never changes what GCC generates) with line tables only, which compile and link
           # faster than full debug information.
           if [ "${HR_CI:-0}" = 1 ]; then flags+=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
           else flags+=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g -DNDEBUG"); fi
           # GCC's warnings as errors (CI): this is the build GCC compiles, the sanitizer build is clang's.
           if [ "${HR_WERROR:-0}" = 1 ]; then flags+=("-DCMAKE_CXX_FLAGS=$gcc_werror"); else flags+=(-DCMAKE_CXX_FLAGS=); fi ;;
  # The sanitizer build uses clang: it compiles this code (and the tests' batches above all) about twice as fast
  # as GCC at -O0 with the sanitizers. GCC's warnings are checked on the optimized build (HR_WERROR).
  test) flags=(-DCMAKE_CXX_COMPILER=$clang -DCMAKE_BUILD_TYPE=Debug -DHR_SANITIZE=ON)
        # CI compiles the benchmarks here too, for clang's warnings (they are not run).
        if [ "${HR_CI:-0}" = 1 ]; then flags+=(-DHR_BENCH=ON); else flags+=(-DHR_BENCH=OFF); fi
        # set each time: the build folder's cache would keep the last run's flags
        if [ "${HR_WERROR:-0}" = 1 ]; then flags+=(-DCMAKE_CXX_FLAGS=-Werror); else flags+=(-DCMAKE_CXX_FLAGS=); fi
        # CI's stack traces need file and line only: the line tables (-g1) compile a fifth faster than full
        # debug information, and link faster.
        if [ "${HR_CI:-0}" = 1 ]; then flags+=(-DCMAKE_CXX_FLAGS_DEBUG=-g1); else flags+=(-DCMAKE_CXX_FLAGS_DEBUG=-g); fi ;;
  werror) flags=(-DCMAKE_BUILD_TYPE=Release -DHR_TESTS=OFF "-DCMAKE_CXX_FLAGS=$gcc_werror") ;;
  # Clang's warnings come from its front end: this build only parses and analyses every source (no code, no
  # linking), a quick check of them without the sanitizer build (which CI uses for them).
  clang) flags=(-DCMAKE_CXX_COMPILER=$clang -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-Werror -DCMAKE_CXX_FLAGS_DEBUG=-O0
                -DHR_SYNTAX_ONLY=ON -DHR_TESTS=ON) ;;
  fuzz) flags=(-DCMAKE_CXX_COMPILER=$clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHR_FUZZ=ON)
        # CI runs each target for seconds: lighter optimisation and line tables only build in about half the time.
        if [ "${HR_CI:-0}" = 1 ]; then flags+=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1")
        else flags+=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g"); fi ;;
  *) echo "usage: $0 [release|test|werror|clang|fuzz]" >&2; exit 2 ;;
esac
build="$root/build/$kind"
# HR_UNITY=1 compiles in batches (CI); set each time for the same reason as the flags above.
flags+=("-DHR_UNITY=${HR_UNITY:-0}")
cmake -S "$root" -B "$build" -G Ninja "${flags[@]}" >/dev/null
args=(--build "$build" -j"${HR_JOBS:-$(nproc)}")
(($# > 1)) && args+=(--target "${@:2}")
if [ -z "${HR_QUIET:-}" ]; then
  cmake "${args[@]}"
  exit
fi
log="$build/build.log"
if ! cmake "${args[@]}" 2>&1 | tee "$log" |
  awk '/^\[[0-9]+\/[0-9]+\]/ { n = substr($1, 2, length($1) - 2); printf "\rBudowanie programu: %s ", n; fflush() }
       END { printf "\r%40s\r", "" }'; then
  cat "$log" >&2
  echo "Budowanie nie powiodło się (pełny zapis: $log)." >&2
  exit 1
fi
