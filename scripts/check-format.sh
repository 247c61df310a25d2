#!/usr/bin/env bash
# Fails when a C++ file of the repository is not laid out as .clang-format says; prints the
# places. `clang-format -i FILE` lays a file out.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.hpp' '*.inl' '*.ipp' 2>/dev/null || true)
if [ "${#files[@]}" -eq 0 ]; then
    mapfile -t files < <(find src tests bench fuzz -name '*.cpp' -o -name '*.h')
fi
if clang-format --dry-run --Werror "${files[@]}"; then
    echo "the layout of ${#files[@]} C++ files holds"
else
    echo "the files above are not laid out as .clang-format says: run clang-format -i on them" >&2
    exit 1
fi
