#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then configures and builds.
# Usage: scripts/setup.sh [release|test|werror|clang|fuzz]   (into build/<kind>: release; test with sanitizers;
# werror: Release with warnings as errors; clang: everything with clang, tests included; fuzz: the libFuzzer targets)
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
case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DHR_TESTS=OFF) ;;
  test) flags=(-DCMAKE_BUILD_TYPE=Debug -DHR_SANITIZE=ON -DHR_BENCH=OFF) ;;
  # -Wrestrict and -Wmaybe-uninitialized stay warnings: GCC 12 raises them falsely inside libstdc++ at -O3
  # (`"x" + std::string`, a std::optional<std::string> member).
  werror) flags=(-DCMAKE_BUILD_TYPE=Release -DHR_TESTS=OFF "-DCMAKE_CXX_FLAGS=-Werror -Wno-error=restrict -Wno-error=maybe-uninitialized") ;;
  clang) flags=(-DCMAKE_CXX_COMPILER=$clang -DCMAKE_BUILD_TYPE=Debug -DHR_BENCH=OFF) ;;
  fuzz) flags=(-DCMAKE_CXX_COMPILER=$clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHR_FUZZ=ON) ;;
  *) echo "usage: $0 [release|test|werror|clang|fuzz]" >&2; exit 2 ;;
esac
build="$root/build/$kind"
cmake -S "$root" -B "$build" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$build" -j"${HR_JOBS:-$(nproc)}"
