#!/usr/bin/env bash
# Installs what is missing, checks the floors of the code, builds and runs the whole test suite:
# once as the program is built, once with AddressSanitizer, LeakSanitizer and UBSan; the storage
# core's tests and the windows' saving (the save's writing thread) once more with
# ThreadSanitizer; the Windows file system cross-compiled and tested under Wine; builds the
# benchmarks; then runs the fuzz targets for a bounded time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/install-deps.sh all
jobs="$(nproc 2>/dev/null || echo 2)"

# The floors of the code: no include from a lower floor to a higher one, no two folders that
# include each other.
python3 scripts/check-floors.py src
# The layout of the C++ files (.clang-format).
scripts/check-format.sh

scripts/build.sh default
ctest --preset default -j "$jobs"

scripts/build.sh sanitize
# LeakSanitizer is on: what the libraries under the program keep by design is listed, each entry
# explained, in the suppressions file.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
ctest --preset sanitize -j "$jobs"

scripts/build.sh tsan
# Qt is not built with ThreadSanitizer: what its own threads do inside it is left out (the
# suppressions file says how), every access of ours is checked.
TSAN_OPTIONS="halt_on_error=1 suppressions=$root/tests/tsan.supp" ctest --preset tsan -j "$jobs"

# The file system's Windows side, built with MinGW-w64 and run under Wine.
scripts/test-windows.sh

# The benchmarks are built too, so that a change that breaks them is seen at once.
scripts/build.sh bench

if [ -x scripts/fuzz.sh ]; then
    scripts/fuzz.sh "${WRENFOLD_FUZZ_SECONDS:-20}"
fi
