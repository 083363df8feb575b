#!/usr/bin/env bash
# Sets up (packages, sanitizer build) and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" test
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$root/build/test"
# Two more test programs than cores: the process and terminal tests spend part of their time waiting. The tests
# labelled "optimized" are those that start programs, run again on the optimized build (scripts/test_programs.sh).
ctest --output-on-failure -j"$(($(nproc) + 2))" -LE optimized "$@"
