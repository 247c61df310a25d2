#!/usr/bin/env bash
# Pictures of the built program as a person first meets it, at a screen scaling (1 = 100 %,
# 2 = 200 %), on a virtual screen (Xvfb) with a window manager (openbox):
#   scripts/screenshot-scaled.sh [scale] [out folder]
#     (defaults: 2, build/screenshots/scale-<scale>)
# It signs in a new user "anna" (identification, the missing-file dialog's New, the
# preferences), takes each window, then starts again on a diary of a few pages and takes the
# main window with today's page typed in. The program runs in a temporary data folder.
# Needs xvfb, openbox, xdotool, x11-utils and imagemagick, and a built tree.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
scale="${1:-2}"
out="${2:-$root/build/screenshots/scale-$scale}"
program="$root/build/default/src/wrenfold"
[ -x "$program" ] || { echo "build first: scripts/build.sh default" >&2; exit 1; }
mkdir -p "$out"

work="$(mktemp -d)"
cleanup() {
    [ -n "${running:-}" ] && kill "$running" 2>/dev/null || true
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export DISPLAY=":$((200 + RANDOM % 100))"
Xvfb "$DISPLAY" -screen 0 "$((1280 * scale))x$((800 * scale))x24" -nolisten tcp \
    >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
done
openbox >"$work/openbox.log" 2>&1 &
wm=$!
sleep 1

data="$work/data"
mkdir -m 700 "$data"

start() {
    (cd "$data" && exec env HOME="$work" QT_SCALE_FACTOR="$scale" "$program") \
        >>"$work/program.log" 2>&1 &
    running=$!
}
stop() {
    kill "$running" 2>/dev/null || true
    wait "$running" 2>/dev/null || true
    running=
    rm -f "$data"/*.lock
}

# The id of the window with that title, once it is shown ("minimised" also when it is shown
# minimised, as the main window starts).
window() {
    local id visible=--onlyvisible
    [ "${2:-}" = minimised ] && visible=
    for _ in $(seq 100); do
        # shellcheck disable=SC2086
        id="$(xdotool search $visible --name "^$1\$" 2>/dev/null | tail -n 1 || true)"
        [ -n "$id" ] && { echo "$id"; return; }
        sleep 0.1
    done
    echo "no window '$1'" >&2
    cat "$work/program.log" >&2
    exit 1
}
# Clicks (button 1, or the one given) at a place of a window's client area, in twips as the
# forms are designed.
click() {
    local id="$1" x="$2" y="$3" button="${4:-1}" wx wy
    wx="$(xwininfo -id "$id" | sed -n 's/.*Absolute upper-left X: *//p')"
    wy="$(xwininfo -id "$id" | sed -n 's/.*Absolute upper-left Y: *//p')"
    xdotool mousemove $((wx + x * scale / 15)) $((wy + y * scale / 15)) click "$button"
}
# A picture of a window, or of the whole screen ("root").
shoot() {
    sleep 0.7
    import -window "$1" "$out/$2.png"
    echo "$out/$2.png"
}

start
id="$(window Identification)"
shoot "$id" identification
xdotool type --delay 30 anna
xdotool key Tab
xdotool type --delay 30 secret
xdotool key Return

id="$(window 'File missing')"
shoot "$id" file-missing
click "$id" 727 4567 # New

id="$(window 'Enter Your Preferences Here')"
xdotool type --delay 30 "Anna Lind"
shoot "$id" preferences
click "$id" 2872 3067 # OK

id="$(window "Wrenfold - Version.*" minimised)"
xdotool windowmap "$id"
shoot "$id" main-window-first-day
stop

# Two earlier pages, in the plain form of the diary file.
end="'twas brillig and the slithy toves...all mimsy were..."
day() { LC_ALL=C date -d "$1" '+%A, %-d %B %Y'; }
{
    printf '%s\r\n' "First day" "$(day '-2 days')" "Bought this diary." "$end"
    printf '%s\r\n' "A walk by the river" "$(day '-1 day')" "Cold and bright." \
        "The heron was back on its stone." "$end"
} >"$data/anna.dry"
chmod 600 "$data/anna.dry"

start
window Identification >/dev/null
xdotool type --delay 30 anna
xdotool key Tab
xdotool type --delay 30 secret
xdotool key Return
id="$(window "Wrenfold - Version.*" minimised)"
xdotool windowmap "$id"
sleep 0.5
click "$id" 3000 600 # the memo
xdotool type --delay 20 "Rain"
click "$id" 3000 3000 # today's page
xdotool type --delay 20 "Rain all morning; the wren sang anyway."
# The right button on the bare map band opens the menu (and the hint above the map goes).
click "$id" 3750 360 3
shoot root main-window-menu
xdotool key Escape
shoot "$id" main-window
stop
