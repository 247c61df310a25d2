#!/usr/bin/env bash
# Shows the main window with a few pages on a virtual screen (Xvfb) and takes a picture of
# the screen, then opens the popup menu with the right button on the map and takes a second
# picture beside the first ("-menu" added to its name):
#   scripts/screenshot-main.sh [out.png]   (default build/screenshots/main-window.png)
# Needs the packages xvfb and imagemagick, and a built tree (scripts/build.sh default).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/screenshots/main-window.png}"
tests="$root/build/default/tests/tests_window"
[ -x "$tests" ] || { echo "build first: scripts/build.sh default" >&2; exit 1; }
mkdir -p "$(dirname "$out")"

work="$(mktemp -d)"
cleanup() {
    [ -n "${shown:-}" ] && kill "$shown" 2>/dev/null || true
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do
    DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
done

DISPLAY="$display" QT_QPA_PLATFORM=xcb WRENFOLD_SHOWCASE_DONE="$work/done" \
    "$tests" --gtest_filter='MainWindowShowcase.*' >"$work/shown.log" 2>&1 &
shown=$!
# The window is up when it is mapped; give it a moment to paint.
for _ in $(seq 100); do
    DISPLAY="$display" xdotool search --onlyvisible --name '^Wrenfold - Version' >/dev/null 2>&1 && break
    sleep 0.1
done
sleep 1
DISPLAY="$display" import -window root "$out"
menu_out="${out%.png}-menu.png"
# The window stands at 2925, 960 twips (195, 64 pixels); the map band's bare middle.
DISPLAY="$display" xdotool mousemove 445 88 click 3
sleep 1
DISPLAY="$display" import -window root "$menu_out"
DISPLAY="$display" xdotool key Escape
touch "$work/done"
wait "$shown" || { cat "$work/shown.log" >&2; exit 1; }
shown=
echo "$out"
echo "$menu_out"
