#!/usr/bin/env bash
# Builds and runs the benchmarks (Release build).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/install-deps.sh
scripts/build.sh bench
for b in build/bench/bench/wrenfold_bench_*; do
    if [ -f "$b" ] && [ -x "$b" ]; then
        QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$b" "$@"
    fi
done
