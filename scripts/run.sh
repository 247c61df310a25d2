#!/usr/bin/env bash
# Installs what is missing, builds Wrenfold and starts it. The diary files live in the
# working directory of the program: here the user's data folder, created private.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" default
data="${WRENFOLD_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/wrenfold}"
mkdir -p "$data"
chmod 700 "$data"
cd "$data"
exec "$root/build/default/src/wrenfold" "$@"
