#!/usr/bin/env bash
# Builds the benchmarks (Release build), runs every benchmark program with JSON output, and
# compares the run with the targets of the README's performance table (scripts/bench-table.py):
# one table of each target, its figure and pass or fail. Exits non-zero when a target fails or
# its benchmark did not run, or when a benchmark program fails.
#   scripts/bench.sh [--update-readme | --slowed] [BENCHMARK OPTIONS...]
# --update-readme writes the run's figures, results and date into the README's table.
# --slowed runs them against a build whose storage does its work twice (WRENFOLD_BENCH_SLOWDOWN,
# in build/bench-slowed, never a normal build): every speed target must then fail. Other
# options go to every benchmark program (--benchmark_filter=BM_SearchBook runs one benchmark;
# the targets of the others then read "not run").
# Environment: BENCH_CORES, the cores to pin the programs to with taskset (default: the last
# two), BENCH_REPETITIONS (default 3; each figure is the median of the repetitions), BENCH_JOBS
# (the build's jobs, default 4).
# The benchmarks of the start-up, the search and Exit where the user sees them run a second
# time on Xvfb (bench/tools/on-xvfb.py), their names ending in OnX. The JSON files are left in build/bench/results/ (build/bench-slowed/results/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

table_options=()
bench_options=()
build="build/bench"
for option in "$@"; do
    case "$option" in
    --update-readme) table_options+=("$option") ;;
    --slowed)
        build="build/bench-slowed"
        table_options+=("--slowed")
        ;;
    *) bench_options+=("$option") ;;
    esac
done

scripts/install-deps.sh
if [ "$build" = "build/bench" ]; then
    cmake --preset bench >/dev/null
else
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DWRENFOLD_BUILD_TESTS=OFF \
        -DWRENFOLD_BUILD_BENCH=ON -DWRENFOLD_BENCH_SLOWDOWN=ON >/dev/null
fi
cmake --build "$build" -j "${BENCH_JOBS:-4}"

pin=()
if command -v taskset >/dev/null 2>&1; then
    cores="$(nproc)"
    if [ "$cores" -ge 2 ]; then
        default_cores="$((cores - 2)),$((cores - 1))"
    else
        default_cores="0"
    fi
    pin=(taskset -c "${BENCH_CORES:-$default_cores}")
    echo "Pinned to cores ${BENCH_CORES:-$default_cores}."
else
    echo "taskset is missing: the benchmarks run unpinned."
fi

results="$build/results"
rm -rf "$results"
mkdir -p "$results"
status=0
for b in "$build"/bench/wrenfold_bench_*; do
    if [ -f "$b" ] && [ -x "$b" ]; then
        name="$(basename "$b")"
        echo "== ${name#wrenfold_bench_}"
        if ! QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "${pin[@]}" "$b" \
            --benchmark_repetitions="${BENCH_REPETITIONS:-3}" \
            --benchmark_display_aggregates_only=true \
            --benchmark_out="$results/$name.json" --benchmark_out_format=json \
            "${bench_options[@]}"; then
            echo "${name} failed" >&2
            status=1
        fi
    fi
done

# Where the user sees it: the start-up, the search and Exit on an X server (Xvfb alone, since
# the main window begins minimised and a window manager would keep it iconic, never painted).
for name in StartupBench SearchBench; do
    echo "== $name on Xvfb"
    if ! "${pin[@]}" python3 bench/tools/on-xvfb.py --no-window-manager --timeout 900 -- \
        "$build/bench/wrenfold_bench_$name" --benchmark_filter=OnX \
        --benchmark_repetitions="${BENCH_REPETITIONS:-3}" \
        --benchmark_display_aggregates_only=true \
        --benchmark_out="$results/wrenfold_bench_$name-xvfb.json" \
        --benchmark_out_format=json "${bench_options[@]}"; then
        echo "$name on Xvfb failed" >&2
        status=1
    fi
done

echo
echo "== Targets of the README's performance table"
python3 scripts/bench-table.py "${table_options[@]}" "$results"/*.json || status=1
exit "$status"
