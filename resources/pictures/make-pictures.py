#!/usr/bin/env python3
"""Draws Wrenfold's pictures: the map strip, the two page arrows and the icon.

Usage: python3 resources/pictures/make-pictures.py [NATURAL_EARTH_PNG]

NATURAL_EARTH_PNG defaults to the Natural Earth I raster that Debian's
python-cartopy-data package installs. Output goes next to this script
(map-strip.png, arrow-left.png, arrow-right.png, wrenfold.png, and the
map and the arrows at twice the size as map-strip@2x.png, arrow-left@2x.png,
arrow-right@2x.png) and into resources/icons/hicolor/. Every run gives the
same bytes.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # keep the source folder free of caches

import arrows  # noqa: E402
import icon  # noqa: E402
import mapstrip  # noqa: E402
import picturekit as pk  # noqa: E402

DEFAULT_SOURCE = "/usr/share/cartopy/data/raster/natural_earth/50-natural-earth-1-downsampled.png"
ICON_SIZES = (16, 32, 48, 64, 128, 256)


def main(argv):
    if len(argv) > 2:
        sys.stderr.write(__doc__)
        return 2
    source = argv[1] if len(argv) == 2 else DEFAULT_SOURCE
    if not os.path.isfile(source):
        sys.stderr.write(
            f"{source} not found: install Debian's python-cartopy-data or name the file.\n"
        )
        return 1
    icons = os.path.join(os.path.dirname(HERE), "icons", "hicolor")

    written = []

    def save(path, picture, opaque=False):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        pk.write_png(path, picture, opaque)
        written.append(os.path.relpath(path, os.path.dirname(os.path.dirname(HERE))))

    for scale, suffix in ((1, ""), (2, "@2x")):
        save(os.path.join(HERE, f"map-strip{suffix}.png"), mapstrip.draw(source, scale), opaque=True)
        save(os.path.join(HERE, f"arrow-left{suffix}.png"), arrows.draw(True, scale))
        save(os.path.join(HERE, f"arrow-right{suffix}.png"), arrows.draw(False, scale))
    for size in ICON_SIZES:
        picture = icon.draw(size)
        save(os.path.join(icons, f"{size}x{size}", "apps", "wrenfold.png"), picture)
        if size == 256:
            save(os.path.join(HERE, "wrenfold.png"), picture)
    scalable = os.path.join(icons, "scalable", "apps", "wrenfold.svg")
    os.makedirs(os.path.dirname(scalable), exist_ok=True)
    with open(scalable, "w", encoding="utf-8", newline="\n") as f:
        f.write(icon.svg())
    written.append(os.path.relpath(scalable, os.path.dirname(os.path.dirname(HERE))))
    for path in written:
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
