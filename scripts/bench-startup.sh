#!/usr/bin/env bash
# Times Wrenfold's start-up where the user sees it, on a real X server (Xvfb):
#  1. BM_OkToMainWindowOnX (bench/StartupBench.cpp run by bench/tools/on-xvfb.py): from OK in
#     the identification dialog to the main window painted, with enciphered diaries of 10,000
#     and 100,000 pages, against the limit of reading and deciphering the file plainly and
#     painting an empty window there (its target is in the README's performance table);
#  2. the real program from outside (bench/tools/startup-time.py): from Enter in the dialog to
#     the main window mapped, as the X server reports them, a few runs and their median.
#   scripts/bench-startup.sh [RUNS]   (default 5)
# Pinned to two cores (BENCH_CORES, default the last two). Needs the packages xvfb, xdotool,
# x11-utils and python3 (scripts/install-deps.sh installs them).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
runs="${1:-5}"
scripts/install-deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j "${BENCH_JOBS:-4}"

cores="$(nproc)"
pin=(taskset -c "${BENCH_CORES:-$((cores > 1 ? cores - 2 : 0)),$((cores - 1))}")

"${pin[@]}" python3 bench/tools/on-xvfb.py --no-window-manager --timeout 600 -- \
    build/bench/bench/wrenfold_bench_StartupBench --benchmark_filter=OkToMainWindowOnX

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/diary"
echo "Writing a diary of 10,000 enciphered pages..."
python3 bench/tools/make-diary.py "$work/diary" bench "Wren-Bench" 10000
echo "Diary: $(du -h "$work/diary/bench.dry" | cut -f1)"
"${pin[@]}" python3 bench/tools/startup-time.py --program build/bench/src/wrenfold \
    --files "$work/diary" --name bench --password "Wren-Bench" --runs "$runs"
