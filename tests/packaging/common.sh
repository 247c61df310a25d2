# Shared by the packaging checks: failure counting and the checks on the installed files.
# shellcheck shell=bash

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
pass() {
    echo "ok: $*"
}
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}

app_id=io.github.wrenfold.Wrenfold
icon_sizes=(16 32 48 64 128 256)

# The files an installation holds, relative to the prefix.
installed_files() {
    echo bin/wrenfold
    echo bin/wrenfold-tool
    echo share/man/man1/wrenfold.1.gz
    echo share/man/man1/wrenfold-tool.1.gz
    echo libexec/wrenfold/wrenfold
    echo share/applications/wrenfold.desktop
    echo "share/metainfo/$app_id.metainfo.xml"
    for size in "${icon_sizes[@]}"; do
        echo "share/icons/hicolor/${size}x${size}/apps/wrenfold.png"
    done
    echo share/icons/hicolor/scalable/apps/wrenfold.svg
    echo share/doc/wrenfold/README.md
    echo share/doc/wrenfold/copyright
    echo share/doc/wrenfold/changelog.gz
}

# Width and height of a PNG, from its header.
png_size() {
    local w h
    w=$(od -An -tu1 -j16 -N4 "$1" | awk '{print ($1*16777216)+($2*65536)+($3*256)+$4}')
    h=$(od -An -tu1 -j20 -N4 "$1" | awk '{print ($1*16777216)+($2*65536)+($3*256)+$4}')
    echo "${w}x${h}"
}

# The value of a key in the [Desktop Entry] group.
desktop_value() {
    sed -n "s/^$2=//p" "$1" | head -n 1
}

# Checks the desktop entry, the metainfo and the icons of an installed tree at prefix.
check_desktop_files() {
    local prefix="$1" version="$2"
    local desktop="$prefix/share/applications/wrenfold.desktop"
    local metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"

    if desktop-file-validate "$desktop"; then
        pass "desktop-file-validate"
    else
        fail "desktop-file-validate $desktop"
    fi
    if appstreamcli validate --no-net "$metainfo"; then
        pass "appstreamcli validate"
    else
        fail "appstreamcli validate $metainfo"
    fi
    # appstream-glib's validator is stricter on style (a caption of at most 50 characters).
    if ! command -v appstream-util >/dev/null; then
        fail "appstream-util is not installed (scripts/install-deps.sh installs appstream-util)"
    elif appstream-util validate --nonet "$metainfo"; then
        pass "appstream-util validate"
    else
        fail "appstream-util validate $metainfo"
    fi

    local exec icon
    exec=$(desktop_value "$desktop" Exec)
    [ "$exec" = "wrenfold" ] || fail "desktop entry runs '$exec', not the launcher wrenfold"
    [ -x "$prefix/bin/${exec%% *}" ] || fail "the desktop entry's command bin/${exec%% *} is not installed"
    icon=$(desktop_value "$desktop" Icon)
    [ "$icon" = "wrenfold" ] || fail "desktop entry names the icon '$icon'"
    for size in "${icon_sizes[@]}"; do
        local png="$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png"
        if [ ! -f "$png" ]; then
            fail "no icon $png"
        elif [ "$(png_size "$png")" != "${size}x${size}" ]; then
            fail "icon $png is $(png_size "$png"), not ${size}x${size}"
        fi
    done

    grep -q "<launchable type=\"desktop-id\">wrenfold.desktop</launchable>" "$metainfo" ||
        fail "metainfo does not launch wrenfold.desktop"
    grep -q "<release version=\"$version\"" "$metainfo" ||
        fail "metainfo lists no release $version"
    grep -q "<binary>wrenfold</binary>" "$metainfo" || fail "metainfo provides no binary wrenfold"
    grep -q "<project_license>GPL-3.0-or-later</project_license>" "$metainfo" ||
        fail "metainfo names no project licence GPL-3.0-or-later"
    check_documents "$prefix" "$version"
    local copyright="$prefix/share/doc/wrenfold/copyright"
    grep -q "^License: GPL-3+" "$copyright" 2>/dev/null || fail "$copyright gives no licence GPL-3+"
}

# The manual pages (compressed, each read by man without a warning, naming its program and its
# options) and the changelog (compressed, its latest entry the version installed).
check_documents() {
    local prefix="$1" version="$2"
    local page name
    for name in wrenfold wrenfold-tool; do
        page="$prefix/share/man/man1/$name.1.gz"
        if ! gzip -t "$page" 2>/dev/null; then
            fail "no compressed manual page $page"
            continue
        fi
        local warnings text
        warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
        [ -z "$warnings" ] || fail "man warns on $name.1: $warnings"
        text="$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null)"
        grep -q "^NAME" <<<"$text" && grep -q "^ *$name - " <<<"$text" ||
            fail "$name.1 has no NAME section for $name"
        for option in --help --version; do
            grep -q -- "^ *$option" <<<"$text" || fail "$name.1 does not tell $option"
        done
    done
    local changelog="$prefix/share/doc/wrenfold/changelog.gz"
    if ! gzip -t "$changelog" 2>/dev/null; then
        fail "no compressed changelog $changelog"
    else
        local latest
        latest="$(gzip -dc "$changelog" | dpkg-parsechangelog -l - -S Version 2>&1)"
        [ "$latest" = "$version" ] || fail "the changelog's latest entry is '$latest', not $version"
        # Compressed without a name or a time, so that a rebuild gives the same bytes.
        [ "$(od -An -tu1 -j3 -N5 "$changelog" | tr -s ' ')" = " 0 0 0 0 0" ] ||
            fail "$changelog carries a name or a time in its gzip header"
        pass "changelog of $latest"
    fi
}
