#!/usr/bin/env bash
# Builds the Debian package with CPack into a temporary folder and checks it: lintian finds no
# error or warning, nor a lack of hardening; its fields (name, version, architecture, a
# Maintainer with an address, the runtime packages it depends on), its file list with owners
# and modes, a stripped program, the manual pages and changelog, and the desktop entry and
# metainfo it installs (validated).
#   check-deb.sh <build folder> <version>
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=common.sh
. "$here/common.sh"
build="$1"
version="$2"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack -G DEB"
    finish
fi
arch="$(dpkg --print-architecture)"
deb="$work/out/wrenfold_${version}_${arch}.deb"
if [ ! -f "$deb" ]; then
    ls -l "$work/out" >&2
    fail "no package named wrenfold_${version}_${arch}.deb"
    finish
fi
pass "built $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = wrenfold ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[[ "$(field Maintainer)" =~ ^[^\<\>]+\ \<[^\<\>@\ ]+@[^\<\>@\ ]+\>$ ]] ||
    fail "Maintainer '$(field Maintainer)' is no 'Name <address>'"
[ -n "$(field Description)" ] || fail "no Description"

# Depends: the Qt libraries, libunistring and the C++ runtime the programs link, and the
# stand-in fonts.
depends="$(field Depends)"
echo "Depends: $depends"
names=" $(echo "$depends" | sed -e 's/([^)]*)//g' -e 's/[,|]/ /g') "
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libc6 libstdc++6 libunistring2 fonts-liberation2; do
    [[ "$names" == *" $needed "* ]] || fail "Depends lacks $needed"
done
# Every package named is one the system knows (this machine builds against all of them).
for name in $names; do
    dpkg-query -W "$name" >/dev/null 2>&1 || apt-cache show "$name" >/dev/null 2>&1 ||
        fail "Depends names $name, which is no known package"
done

# The files: exactly an installation's under /usr, owned by root, with the usual modes.
dpkg-deb -c "$deb" >"$work/contents"
awk '$1 !~ /^d/ {print $6}' "$work/contents" | sed 's|^\./||' | sort >"$work/paths"
diff <(installed_files | sed 's|^|usr/|' | sort) "$work/paths" >"$work/files.diff" &&
    pass "package file list" || {
    cat "$work/files.diff" >&2
    fail "package files differ from an installation's (< expected, > packaged)"
}
while read -r perms owner _ _ _ path _; do
    path="${path#./}"
    case "$perms" in
    d*) want=drwxr-xr-x ;;
    *) case "$path" in
        usr/bin/wrenfold | usr/bin/wrenfold-tool | usr/libexec/wrenfold/wrenfold) want=-rwxr-xr-x ;;
        *) want=-rw-r--r-- ;;
        esac ;;
    esac
    [ "$perms" = "$want" ] || fail "$path has $perms, not $want"
    [ "$owner" = root/root ] || fail "$path is owned by $owner"
done <"$work/contents"

root="$work/root"
dpkg-deb -x "$deb" "$root"
for program in usr/libexec/wrenfold/wrenfold usr/bin/wrenfold-tool; do
    if readelf -S "$root/$program" | grep -q '\.debug_info'; then
        fail "the packaged $program is not stripped"
    fi
done
check_desktop_files "$root/usr" "$version"
[ "$(head -n 1 "$root/usr/bin/wrenfold")" = "#!/bin/sh" ] || fail "the launcher is no sh script"
if dpkg-deb -I "$deb" md5sums >/dev/null 2>&1; then
    pass "md5sums"
else
    fail "the package has no md5sums"
fi

# lintian, with its informational tags: no error, no warning, and the hardening Debian builds
# with. _FORTIFY_SOURCE needs optimisation, so a Debug build (the sanitizer build) is not held
# to it.
build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
if ! command -v lintian >/dev/null; then
    fail "lintian is not installed (scripts/install-deps.sh installs it)"
else
    lintian --display-info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
    grep -v '^running with root privileges' "$work/lintian.log" || true
    if grep -q '^[EW]: ' "$work/lintian.log"; then
        fail "lintian reports errors or warnings"
    else
        pass "lintian: no error, no warning"
    fi
    hardening="$(grep '^I: .*hardening-' "$work/lintian.log")"
    if [ "$build_type" = Debug ]; then
        hardening="$(grep -v 'hardening-no-fortify-functions' <<<"$hardening")"
    fi
    if [ -n "$hardening" ]; then
        fail "lintian finds hardening missing: $hardening"
    else
        pass "lintian: hardened ($build_type build)"
    fi
fi

finish
