#!/usr/bin/env bash
# The build users run, tested: builds the programs and tools as scripts/start.sh does (optimized, in batches; each
# program's unwind tables are checked as it is linked), and runs once more, on these programs, every test that starts a program or tool
# (CTest label "optimized"; the test binaries are the sanitizer build's, so run scripts/test.sh first).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
HR_UNITY=${HR_UNITY:-1} HR_QUIET=1 "$root/scripts/setup.sh" release programs
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$root/build/test"
ctest --output-on-failure -j"$(($(nproc) + 2))" -L optimized "$@"
