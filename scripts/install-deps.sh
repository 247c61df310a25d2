#!/usr/bin/env bash
# Installs the Debian packages that Wrenfold needs; only what is missing. As root it calls
# apt-get directly, otherwise through sudo.
#   install-deps.sh          everything: the build, the program, its package and the whole test
#                            suite (scripts/test.sh)
#   install-deps.sh run      only what building and running the program need (scripts/run.sh)
#   install-deps.sh package  only what building the program and its Debian package need
#                            (scripts/package.sh)
#   install-deps.sh --list [all|run|package]   prints the packages of that set, installs nothing
set -euo pipefail

# Building and running the program: the compiler and CMake, Qt (whose libraries bring the
# platform plugins the windows open on), libsodium, libunistring (user names in one Unicode
# form), and the fonts the windows are designed with.
build=(cmake g++ make pkg-config libsodium-dev libunistring-dev qt6-base-dev qt6-base-dev-tools libgl-dev fonts-liberation2 fonts-dejavu-core)
# CPack's DEB generator: dpkg-shlibdeps (dpkg-dev) finds the libraries' packages, and CPack
# asks `file` which installed files are programs.
package=(dpkg-dev file)
# The tests, the sanitizer and fuzz builds, the benchmarks, the checks of the installation and
# the package (the desktop entry's and metainfo's validators, lintian, man for the manual pages),
# the end-to-end test on a virtual screen, the Markdown renderers the export is read with,
# clang-format for the layout check, and the MinGW-w64 cross compiler and Wine that build and
# run the Windows file system's tests.
tests=(
    clang libclang-rt-14-dev clang-format
    g++-mingw-w64-x86-64-posix wine64
    libgtest-dev googletest libbenchmark-dev
    xvfb xauth xdotool x11-utils openbox imagemagick python3 python3-nacl
    dbus-daemon at-spi2-core python3-pyatspi
    qt6-gtk-platformtheme
    desktop-file-utils appstream appstream-util lintian man-db
    python3-markdown pandoc
)

usage() {
    echo "usage: $0 [--list] [all|run|package]" >&2
    exit 2
}

list=
if [ "${1:-}" = --list ]; then
    list=yes
    shift
fi
[ $# -le 1 ] || usage
case "${1:-all}" in
    all)
        what="everything the build, the program, its package and the test suite use"
        packages=("${build[@]}" "${package[@]}" "${tests[@]}")
        ;;
    run)
        what="only what building and running Wrenfold need (scripts/test.sh installs the test tools)"
        packages=("${build[@]}")
        ;;
    package)
        what="what building Wrenfold and its Debian package need"
        packages=("${build[@]}" "${package[@]}")
        ;;
    *) usage ;;
esac

if [ -n "$list" ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing $what."
echo "Missing: ${missing[*]} (apt-get adds what these depend on)"
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
else
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
