#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Wrenfold need; only what is
# missing. As root it calls apt-get directly, otherwise through sudo.
set -euo pipefail

packages=(
    cmake g++ make clang libclang-rt-14-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libgtest-dev googletest libbenchmark-dev
    fonts-liberation2 fonts-dejavu-core
    xvfb xauth xdotool x11-utils openbox imagemagick python3
    desktop-file-utils appstream dpkg-dev
)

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
