#!/usr/bin/env bash
# Installs the Debian packages that Wrenfold needs; only what is missing. As root it calls
# apt-get directly, otherwise through sudo.
#   install-deps.sh          everything the build, the program and the whole test suite use
#   install-deps.sh package  only what building the program and its Debian package use
set -euo pipefail

# Building the program.
build=(cmake g++ make pkg-config libsodium-dev qt6-base-dev qt6-base-dev-tools libgl-dev fonts-liberation2 fonts-dejavu-core)
# CPack's DEB generator: dpkg-shlibdeps (dpkg-dev) finds the libraries' packages, and CPack
# asks `file` which installed files are programs.
package=(dpkg-dev file)
# The tests, the sanitizer and fuzz builds, the benchmarks, the checks of the installation and
# the end-to-end test on a virtual screen.
tests=(
    clang libclang-rt-14-dev
    libgtest-dev googletest libbenchmark-dev
    xvfb xauth xdotool x11-utils openbox imagemagick python3 python3-nacl
    dbus-daemon at-spi2-core python3-pyatspi
    qt6-gtk-platformtheme
    desktop-file-utils appstream
)

case "${1:-all}" in
    all) packages=("${build[@]}" "${package[@]}" "${tests[@]}") ;;
    package) packages=("${build[@]}" "${package[@]}") ;;
    *)
        echo "usage: $0 [package]" >&2
        exit 2
        ;;
esac

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
else
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
