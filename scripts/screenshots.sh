#!/usr/bin/env bash
# Pictures of every window of the built program, at 100 % and 200 % and in a light and a dark
# desktop theme, on a virtual screen (Xvfb) with a window manager (openbox):
#   scripts/screenshots.sh [out folder]      (default build/screenshots)
# Each theme and scaling gets a folder, <out>/<light|dark>-<100|200>/, holding main-window,
# main-window-menu, identification, file-missing, preferences, password-change, date-list,
# search-input, search-results, help and message-box. The pictures the README shows are then
# copied into docs/screenshots/: the main window in both themes, the identification dialog
# and the popup menu, all at 100 %.
#
# The theme reaches the program as it reaches any Qt program on a GTK desktop: through Qt's
# GTK platform theme (Debian's qt6-gtk-platformtheme) and GTK's Adwaita theme, light or dark
# (GTK_THEME=Adwaita or Adwaita:dark). A first run signs in a new user "anna" (identification,
# the missing-file dialog's New, the preferences); a second one starts on a diary of a few
# pages and opens each window from the keyboard. The program runs in a temporary data folder.
# Needs xvfb, openbox, xdotool, x11-utils, imagemagick and qt6-gtk-platformtheme, and a built
# tree (scripts/build.sh default).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/screenshots}"
program="$root/build/default/src/wrenfold"
[ -x "$program" ] || { echo "build first: scripts/build.sh default" >&2; exit 1; }
for tool in Xvfb openbox xdotool xwininfo import convert; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/install-deps.sh" >&2; exit 1; }
done
dpkg-query -W -f='${Status}' qt6-gtk-platformtheme 2>/dev/null | grep -q "install ok installed" ||
    { echo "qt6-gtk-platformtheme is missing: scripts/install-deps.sh" >&2; exit 1; }

work="$(mktemp -d)"
running= wm= xvfb=
cleanup() {
    [ -n "$running" ] && kill "$running" 2>/dev/null || true
    [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A virtual screen of 1280 x 800 at that scaling, with its window manager.
screen_up() {
    local scale="$1"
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
}
screen_down() {
    kill "$wm" "$xvfb" 2>/dev/null || true
    wait "$wm" "$xvfb" 2>/dev/null || true
    wm= xvfb=
}

start() {
    (cd "$data" && exec env HOME="$work" QT_SCALE_FACTOR="$scale" QT_QPA_PLATFORMTHEME=gtk3 \
        GTK_THEME="$gtk_theme" XDG_RUNTIME_DIR="$work/runtime" "$program") \
        >>"$work/program.log" 2>&1 &
    running=$!
}
stop() {
    kill "$running" 2>/dev/null || true
    wait "$running" 2>/dev/null || true
    running=
    rm -f "$data"/*.lock
}
# Waits until the program has ended by itself.
ended() {
    for _ in $(seq 100); do
        kill -0 "$running" 2>/dev/null || { running=; return; }
        sleep 0.1
    done
    echo "the program did not end" >&2
    exit 1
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
# Where a window stands on the screen: "x y width height".
place() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}
# Clicks (button 1, or the one given) at a place of a window's client area, in twips as the
# forms are designed.
click() {
    local id="$1" x="$2" y="$3" button="${4:-1}" wx wy w h
    read -r wx wy w h < <(place "$id")
    xdotool mousemove $((wx + x * scale / 15)) $((wy + y * scale / 15)) click "$button"
}
keys() {
    xdotool key --delay 80 "$@"
    sleep 0.3
}
typed() {
    xdotool type --delay 20 "$1"
}
# A picture of a window, into the folder of this theme and scaling.
shoot() {
    sleep 0.7
    import -window "$1" "$shots/$2.png"
    echo "$shots/$2.png"
}
# A picture of a part of the screen: x y width height.
shoot_area() {
    sleep 0.7
    import -window root -crop "$3x$4+$1+$2" +repage "$shots/$5.png"
    echo "$shots/$5.png"
}
sign_in() {
    window Identification >/dev/null
    typed anna
    xdotool key Tab
    typed secret
    xdotool key Return
}

day() { LC_ALL=C date -d "$1" '+%A, %-d %B %Y'; }
end_line="'twas brillig and the slithy toves...all mimsy were..."

take() {
    local theme="$1"
    scale="$2"
    gtk_theme=Adwaita
    [ "$theme" = dark ] && gtk_theme=Adwaita:dark
    shots="$out/$theme-$((scale * 100))"
    data="$work/data-$theme-$scale"
    mkdir -p "$shots" "$work/runtime"
    chmod 700 "$work/runtime"
    mkdir -m 700 "$data"
    screen_up "$scale"

    # A first day: a new user.
    start
    local id
    id="$(window Identification)"
    shoot "$id" identification
    sign_in
    id="$(window 'File missing')"
    shoot "$id" file-missing
    click "$id" 727 4567 # New
    id="$(window 'Enter Your Preferences Here')"
    typed "Anna Lind"
    click "$id" 2872 3067 # OK
    window "Wrenfold - Version.*" minimised >/dev/null
    stop

    # A diary of a few pages, the longest English date among them, in the plain form.
    {
        printf '%s\r\n' "First day" "Wednesday, 25 September 2024" "Bought this diary." "$end_line"
        printf '%s\r\n' "A walk by the river" "$(day '-1 day')" "Cold and bright." \
            "The heron was back on its stone." "$end_line"
    } >"$data/anna.dry"
    chmod 600 "$data/anna.dry"

    start
    sign_in
    id="$(window "Wrenfold - Version.*" minimised)"
    xdotool windowmap "$id"
    sleep 0.5
    xdotool windowactivate "$id" 2>/dev/null || true
    click "$id" 3000 600 # the memo
    typed "Rain"
    click "$id" 3000 3000 # today's page
    typed "Rain all morning; the wren sang anyway. The heron stood on its stone by the weir."
    shoot "$id" main-window

    # The popup menu, from the right button on the bare map band (the hint goes with it): the
    # picture holds the main window and the menu beside it.
    click "$id" 3750 360 3
    sleep 0.5
    local x0=100000 y0=100000 x1=0 y1=0 wx wy w h other
    for other in $(xdotool search --onlyvisible --pid "$running" 2>/dev/null); do
        read -r wx wy w h < <(place "$other")
        [ "$w" -gt 1 ] || continue
        x0=$((wx < x0 ? wx : x0)) y0=$((wy < y0 ? wy : y0))
        x1=$((wx + w > x1 ? wx + w : x1)) y1=$((wy + h > y1 ? wy + h : y1))
    done
    shoot_area "$x0" "$y0" $((x1 - x0)) $((y1 - y0)) main-window-menu
    keys Escape

    keys ctrl+g
    shoot "$(window 'Select the date you wish to go to.')" date-list
    keys Escape

    keys ctrl+f
    shoot "$(window Anna)" search-input
    typed heron
    keys Return
    shoot "$(window 'Entries found with this string in them')" search-results
    keys Escape

    keys F1
    shoot "$(window 'How to use Wrenfold')" help
    keys Escape

    keys ctrl+comma
    id="$(window 'Enter Your Preferences Here')"
    shoot "$id" preferences
    click "$id" 1027 3067 # Change Password
    shoot "$(window 'Password Change')" password-change
    keys Escape
    keys Escape

    keys ctrl+q
    shoot "$(window Anna)" message-box
    keys Return # Yes: saved, and the program ends
    ended
    screen_down

    # The theme must have reached the program: the page is dark in the dark theme.
    local page
    page="$(convert "$shots/main-window.png" -crop "1x1+$((200 * scale))+$((400 * scale))" \
        -format '%[fx:int(255*luminance)]' info:)"
    if { [ "$theme" = dark ] && [ "$page" -gt 100 ]; } ||
        { [ "$theme" = light ] && [ "$page" -lt 150 ]; }; then
        echo "the $theme theme did not reach the program (page luminance $page)" >&2
        exit 1
    fi
}

for theme in light dark; do
    for scale in 1 2; do
        take "$theme" "$scale"
    done
done

docs="$root/docs/screenshots"
mkdir -p "$docs"
cp "$out/light-100/main-window.png" "$docs/main-window.png"
cp "$out/dark-100/main-window.png" "$docs/main-window-dark.png"
cp "$out/light-100/identification.png" "$docs/identification.png"
cp "$out/light-100/main-window-menu.png" "$docs/main-window-menu.png"
echo "copied into $docs: main-window.png main-window-dark.png identification.png main-window-menu.png"
