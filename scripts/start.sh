#!/usr/bin/env bash
# Sets up (packages, release build) and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" release
exec "$root/build/release/bin/dovur" "$@"
