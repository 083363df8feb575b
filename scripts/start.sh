#!/usr/bin/env bash
# Sets up (packages, release build), makes a demo installation when the root holds none, and starts the program
# in the installation's working folder C:\WORK.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Only the two programs it runs, quietly.
# In batches: a first build on a small machine takes a fraction of the file-by-file time.
HR_UNITY=1 HR_QUIET=1 "$root/scripts/setup.sh" release dovur hrinstall
bin="$root/build/release/bin"

# The program's own default root when DOVUR_ROOT is not set.
if [ -n "${DOVUR_ROOT:-}" ]; then
  data_root=$DOVUR_ROOT
elif [[ "${XDG_DATA_HOME:-}" == /* ]]; then
  data_root=$XDG_DATA_HOME/dovur/root
elif [ -n "${HOME:-}" ]; then
  data_root=$HOME/.local/share/dovur/root
else
  echo "Brak katalogu instalacji: ustaw zmienną DOVUR_ROOT (albo HOME lub XDG_DATA_HOME)." >&2
  exit 2
fi
if [ ! -e "$data_root/C/TQ/INSTAL/UZYTK.DBF" ]; then
  echo "Brak instalacji w $data_root: tworzę instalację demonstracyjną (administrator ADMIN)."
  "$bin/hrinstall" --root "$data_root"
fi
mkdir -p "$data_root/C/WORK"
cd "$data_root/C/WORK"
DOVUR_ROOT="$data_root" exec "$bin/dovur" "$@"
