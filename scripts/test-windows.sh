#!/usr/bin/env bash
# Builds the system services that need no Qt for Windows with MinGW-w64 and runs their tests
# under Wine, in a Wine prefix of its own that is removed afterwards. Console programs only: no
# display is needed. Skips, saying so, where the cross compiler or Wine is not installed
# (Debian: g++-mingw-w64-x86-64-posix, wine64).
#   test-windows.sh [GoogleTest options, e.g. --gtest_filter=...]
# The build folder is build/windows, or WRENFOLD_WINDOWS_BUILD.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${WRENFOLD_WINDOWS_BUILD:-$root/build/windows}"
jobs="$(nproc 2>/dev/null || echo 2)"
jobs=$((jobs > 4 ? 4 : jobs))

compiler=x86_64-w64-mingw32-g++-posix
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=/usr/lib/wine/wineserver
if ! command -v "$compiler" >/dev/null; then
    echo "skipped: the Windows tests need $compiler (Debian package g++-mingw-w64-x86-64-posix)."
    exit 0
fi
if [ ! -x "$wine" ] || [ ! -x "$wineserver" ]; then
    echo "skipped: the Windows tests need $wine (Debian package wine64)."
    exit 0
fi

start=$(date +%s)
cmake -S "$root/tests/windows" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target tests_windows
built=$(date +%s)

# A Wine prefix of its own, made anew for each run; its server is ended and the prefix removed
# however the run ends. No window is ever opened: no display, no Mono or Gecko to offer.
prefix="$(mktemp -d "${TMPDIR:-/tmp}/wrenfold-wine-XXXXXX")"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
unset WAYLAND_DISPLAY
cleanup() {
    timeout 30 "$wineserver" -k >/dev/null 2>&1 || true
    rm -rf "$prefix"
}
trap cleanup EXIT

timeout -k 10 120 "$wine" wineboot --init </dev/null >/dev/null 2>&1 || {
    echo "Wine could not set up its prefix in $prefix." >&2
    exit 1
}
booted=$(date +%s)
status=0
timeout -k 10 300 "$wine" "$build/tests_windows.exe" "$@" </dev/null || status=$?
end=$(date +%s)
echo "Windows tests: built in $((built - start)) s, Wine prefix in $((booted - built)) s," \
    "run in $((end - booted)) s."
if [ "$status" -ne 0 ]; then
    [ "$status" -eq 124 ] && echo "The Windows tests did not end within 300 s." >&2
    exit "$status"
fi
