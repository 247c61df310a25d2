#!/usr/bin/env bash
# Builds the Debian package of Wrenfold: a Release build of the program alone in
# build/package, then CPack. Prints the path of the package, which installs with
#   sudo apt install ./build/package/wrenfold_<version>_<arch>.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/install-deps.sh package
out="$root/build/package"
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DWRENFOLD_BUILD_TESTS=OFF "$@" >/dev/null
cmake --build "$out" -j "$(nproc 2>/dev/null || echo 2)" --target wrenfold wrenfold-tool wrenfold_compressed_docs
rm -f "$out"/wrenfold_*.deb
(cd "$out" && cpack -G DEB >/dev/null)
ls "$out"/wrenfold_*.deb
