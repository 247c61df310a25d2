#!/usr/bin/env bash
# Installs the built tree with `cmake --install` into a temporary prefix and checks it: the
# files and their modes, the desktop entry and metainfo (validated), the icons, and the
# launcher: the program it starts runs in the user's data folder, created private.
#   check-install.sh <build folder> <version>
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=common.sh
. "$here/common.sh"
build="$1"
version="$2"

work="$(mktemp -d)"
cleanup() {
    [ -n "${running:-}" ] && kill "$running" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
umask 022

prefix="$work/prefix"
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    fail "cmake --install"
    finish
fi

# Exactly the files of an installation, nothing else (no libraries, headers or tests).
diff <(installed_files | sort) <(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort) \
    >"$work/files.diff" && pass "installed files" || {
    cat "$work/files.diff" >&2
    fail "installed files differ from the expected list (< expected, > installed)"
}
for f in bin/wrenfold bin/wrenfold-tool libexec/wrenfold/wrenfold; do
    [ "$(stat -c %a "$prefix/$f")" = 755 ] || fail "$f has mode $(stat -c %a "$prefix/$f"), not 755"
done
check_desktop_files "$prefix" "$version"

# The real program, started by the launcher as the desktop does, runs in the data folder.
home="$work/home"
mkdir "$home"
env -i PATH="$PATH" HOME="$home" QT_QPA_PLATFORM=offscreen \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
    "$prefix/bin/wrenfold" >"$work/program.log" 2>&1 &
running=$!
data="$home/.local/share/wrenfold"
cwd=""
for _ in $(seq 100); do
    cwd="$(readlink "/proc/$running/cwd" 2>/dev/null)"
    exe="$(readlink "/proc/$running/exe" 2>/dev/null)"
    [ "$cwd" = "$data" ] && [ "$exe" = "$prefix/libexec/wrenfold/wrenfold" ] && break
    kill -0 "$running" 2>/dev/null || break
    sleep 0.1
done
if ! kill -0 "$running" 2>/dev/null; then
    cat "$work/program.log" >&2
    fail "the installed program ended at once instead of asking who is there"
elif [ "$cwd" != "$data" ] || [ "$exe" != "$prefix/libexec/wrenfold/wrenfold" ]; then
    fail "the launcher started '$exe' in '$cwd', not the program in $data"
else
    sleep 1 # it keeps running: the identification dialog waits for the user
    if kill -0 "$running" 2>/dev/null; then
        pass "the launcher starts the program in the data folder"
    else
        cat "$work/program.log" >&2
        fail "the installed program ended while the identification dialog should wait"
    fi
fi
kill "$running" 2>/dev/null
wait "$running" 2>/dev/null
running=
[ "$(stat -c %a "$data" 2>/dev/null)" = 700 ] || fail "data folder $data is not mode 700"
[ "$(stat -c %a "$home/.local/share")" = 755 ] ||
    fail "the folders above the data folder are not made with the usual mode"
[ -z "$(ls -A "$data")" ] || fail "the program wrote files before anyone signed in: $(ls -A "$data")"

# The launcher on its own, with a stand-in program that tells where it runs and what it got.
stub="$work/stub"
cp -a "$prefix" "$stub"
cat >"$stub/libexec/wrenfold/wrenfold" <<'EOF'
#!/bin/sh
pwd
for a in "$@"; do printf '[%s]' "$a"; done
echo
EOF
chmod 755 "$stub/libexec/wrenfold/wrenfold"
mkdir -p "$work/links" "$work/h1" "$work/h2" "$work/x" "$work/kept" "$work/h3" "$work/h4"
ln -s "$stub/bin/wrenfold" "$work/links/wrenfold"
chmod 750 "$work/kept"
touch "$work/h3/not-a-folder"

# Each case: name | environment (space-separated) | launcher | expected working directory
# ("FAILS" when the launcher must refuse) | expected mode of that folder.
cases=(
    "HOME alone|DISPLAY=:9 HOME=$work/h1|$stub/bin/wrenfold|$work/h1/.local/share/wrenfold|700"
    "XDG_DATA_HOME|DISPLAY=:9 HOME=$work/h2 XDG_DATA_HOME=$work/x|$stub/bin/wrenfold|$work/x/wrenfold|700"
    "relative XDG_DATA_HOME ignored|DISPLAY=:9 HOME=$work/h2 XDG_DATA_HOME=rel|$stub/bin/wrenfold|$work/h2/.local/share/wrenfold|700"
    "WRENFOLD_DATA_DIR|DISPLAY=:9 HOME=$work/h2 WRENFOLD_DATA_DIR=$work/own/diary|$stub/bin/wrenfold|$work/own/diary|700"
    "existing folder keeps its mode|DISPLAY=:9 HOME=$work/h2 WRENFOLD_DATA_DIR=$work/kept|$stub/bin/wrenfold|$work/kept|750"
    "started through a symbolic link|DISPLAY=:9 HOME=$work/h1|$work/links/wrenfold|$work/h1/.local/share/wrenfold|700"
    "data path is a file|DISPLAY=:9 HOME=$work/h2 WRENFOLD_DATA_DIR=$work/h3/not-a-folder|$stub/bin/wrenfold|FAILS|"
    "no HOME, no XDG_DATA_HOME|DISPLAY=:9 USER=nobody|$stub/bin/wrenfold|FAILS|"
    "Wayland alone|WAYLAND_DISPLAY=wayland-0 HOME=$work/h1|$stub/bin/wrenfold|$work/h1/.local/share/wrenfold|700"
    "a platform chosen, no display|QT_QPA_PLATFORM=offscreen HOME=$work/h1|$stub/bin/wrenfold|$work/h1/.local/share/wrenfold|700"
    "no graphical session|HOME=$work/h4|$stub/bin/wrenfold|FAILS|"
)
for c in "${cases[@]}"; do
    IFS='|' read -r name environment launcher expected mode <<<"$c"
    # shellcheck disable=SC2086
    out="$(cd / && env -i PATH="$PATH" $environment "$launcher" "two words" "" 2>"$work/err")"
    status=$?
    if [ "$expected" = FAILS ]; then
        if [ "$status" -eq 0 ] || [ -n "$out" ] || ! grep -q '^wrenfold: ' "$work/err"; then
            fail "$name: the launcher should refuse with a message (status $status, out '$out')"
        else
            pass "$name: $(cat "$work/err")"
        fi
        continue
    fi
    if [ "$status" -ne 0 ] || [ "$out" != "$expected"$'\n'"[two words][]" ]; then
        fail "$name: got status $status, output '$out', $(cat "$work/err")"
    elif [ "$(stat -c %a "$expected")" != "$mode" ]; then
        fail "$name: $expected has mode $(stat -c %a "$expected"), not $mode"
    else
        pass "$name"
    fi
done
[ ! -e "$work/h4/.local" ] || fail "without a graphical session the launcher still made the data folder"
grep -q "Wrenfold needs a graphical session" <<<"$(cd / && env -i PATH="$PATH" HOME="$work/h4" \
    "$stub/bin/wrenfold" 2>&1)" || fail "without a graphical session the launcher does not say it"
# A -platform argument chooses the platform as QT_QPA_PLATFORM does.
out="$(cd / && env -i PATH="$PATH" HOME="$work/h4" "$stub/bin/wrenfold" -platform offscreen 2>&1)"
[ "$out" = "$work/h4/.local/share/wrenfold"$'\n'"[-platform][offscreen]" ] ||
    fail "-platform without a display: got '$out'"
rm -rf "$work/h4/.local"
# --help and --version go to the program at once: no display needed, no data folder made.
for option in --help --version; do
    out="$(cd / && env -i PATH="$PATH" HOME="$work/h4" "$stub/bin/wrenfold" "$option" 2>&1)"
    if [ "$out" != "/"$'\n'"[$option]" ] || [ -e "$work/h4/.local" ]; then
        fail "$option without a display: got '$out'"
    else
        pass "$option goes to the program without a display or a data folder"
    fi
done

finish
