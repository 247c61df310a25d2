#!/usr/bin/env bash
# Times Wrenfold's start-up with a big diary (10,000 enciphered pages, about 23 MB): from
# pressing Enter in the identification dialog to the main window being shown, with the
# Release build on a virtual screen. Prints each run and the median; the target is under
# 0.3 s.
#   scripts/bench-startup.sh [RUNS]   (default 5)
# Needs the packages xvfb, xdotool, x11-utils and python3 (scripts/install-deps.sh installs them).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
runs="${1:-5}"
scripts/install-deps.sh
scripts/build.sh bench

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/diary"
echo "Writing a diary of 10,000 enciphered pages..."
python3 bench/tools/make-diary.py "$work/diary" bench "Wren-Bench" 10000
echo "Diary: $(du -h "$work/diary/bench.dry" | cut -f1)"
python3 bench/tools/startup-time.py --program build/bench/src/wrenfold \
    --files "$work/diary" --name bench --password "Wren-Bench" --runs "$runs"
