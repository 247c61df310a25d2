#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (seconds, default
# 20), starting from the seed files under fuzz/seeds/<target>/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
seconds="${1:-20}"
cmake --preset fuzz >/dev/null
targets=$(cmake --build --preset fuzz --target help | sed -n 's/^\.\.\. \(wrenfold_fuzz_[A-Za-z0-9_]*\).*/\1/p')
if [ -z "$targets" ]; then
    echo "No fuzz targets."
    exit 0
fi
# shellcheck disable=SC2086
cmake --build --preset fuzz -j "$(nproc 2>/dev/null || echo 2)" --target $targets
for f in build/fuzz/fuzz/wrenfold_fuzz_*; do
    [ -f "$f" ] && [ -x "$f" ] || continue
    name="${f##*/wrenfold_fuzz_}"
    corpus="build/fuzz/corpus/$name"
    mkdir -p "$corpus"
    seeds=()
    [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
    echo "Fuzzing $name for ${seconds}s"
    "$f" -max_total_time="$seconds" -print_final_stats=0 "$corpus" "${seeds[@]}" 2>&1 | tail -n 3
done
