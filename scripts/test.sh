#!/usr/bin/env bash
# Installs what is missing, checks the floors of the code, builds and runs the whole test suite:
# once as the program is built, once with AddressSanitizer and UBSan; builds the benchmarks;
# then runs the fuzz targets for a bounded time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/install-deps.sh all
jobs="$(nproc 2>/dev/null || echo 2)"

# The floors of the code: no include from a lower floor to a higher one, no two folders that
# include each other.
python3 scripts/check-floors.py src

scripts/build.sh default
ctest --preset default -j "$jobs"

scripts/build.sh sanitize
ASAN_OPTIONS=detect_leaks=0 ctest --preset sanitize -j "$jobs"

# The benchmarks are built too, so that a change that breaks them is seen at once.
scripts/build.sh bench

if [ -x scripts/fuzz.sh ]; then
    scripts/fuzz.sh "${WRENFOLD_FUZZ_SECONDS:-20}"
fi
