#!/usr/bin/env bash
# Installs what building and running Wrenfold need (not the test tools: scripts/test.sh
# installs those), builds the program alone (build/run) and starts it. The diary files live in
# the working directory of the program: here the user's data folder, created private. Its
# windows need a graphical session; without one this says so before it installs or builds
# anything.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run.sh: Wrenfold needs a graphical session (an X11 or Wayland desktop), and neither" \
        "DISPLAY nor WAYLAND_DISPLAY is set. Run it from a terminal in the desktop; over ssh," \
        "use X forwarding (ssh -X)." >&2
    exit 1
fi
"$root/scripts/install-deps.sh" run
"$root/scripts/build.sh" run
data="${WRENFOLD_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/wrenfold}"
mkdir -p "$data"
chmod 700 "$data"
cd "$data"
exec "$root/build/run/src/wrenfold" "$@"
