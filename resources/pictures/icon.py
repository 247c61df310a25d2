"""The window icon: a leather-bound diary with a golden wren on its cover.

The drawing is made in a 256-unit square as layers of SVG path data with a
fill each. The same layers give the SVG icon and, rasterised, every PNG size.
Sizes of 32 pixels and less get a plainer drawing on a coarse grid, so that
the edges fall on whole pixels and the bird stays a readable shape.
"""

import re

import picturekit as pk

LEATHER_LIGHT = "#a3402f"
LEATHER_DARK = "#6a1d16"
SPINE = "#55160f"
GROOVE = "#3f0f0a"
GOLD = "#e0ad48"
GOLD_DARK = "#a8741f"
PAGE_LIGHT = "#fcf6e4"
PAGE_DARK = "#e6d9b8"
PAGE_LINE = "#cdbd93"


def rounded_rect(x0, y0, x1, y1, r, clockwise=True):
    """Path data of a rounded rectangle; clockwise on screen unless told otherwise."""
    if clockwise:
        return (
            f"M {x0 + r},{y0} L {x1 - r},{y0} A {r} {r} 0 0 1 {x1},{y0 + r} "
            f"L {x1},{y1 - r} A {r} {r} 0 0 1 {x1 - r},{y1} L {x0 + r},{y1} "
            f"A {r} {r} 0 0 1 {x0},{y1 - r} L {x0},{y0 + r} A {r} {r} 0 0 1 {x0 + r},{y0} Z"
        )
    return (
        f"M {x0 + r},{y0} A {r} {r} 0 0 0 {x0},{y0 + r} L {x0},{y1 - r} "
        f"A {r} {r} 0 0 0 {x0 + r},{y1} L {x1 - r},{y1} A {r} {r} 0 0 0 {x1},{y1 - r} "
        f"L {x1},{y0 + r} A {r} {r} 0 0 0 {x1 - r},{y0} Z"
    )


def rect(x0, y0, x1, y1):
    return f"M {x0},{y0} L {x1},{y0} L {x1},{y1} L {x0},{y1} Z"


def circle(cx, cy, r):
    return f"M {cx - r},{cy} A {r} {r} 0 1 1 {cx + r},{cy} A {r} {r} 0 1 1 {cx - r},{cy} Z"


def place(data, scale, dx, dy):
    """Scales and moves absolute path data (M L H V C Q A Z)."""
    out, command, index = [], None, 0
    for token in re.findall(r"[A-Za-z]|-?[0-9.]+", data):
        if token.isalpha():
            command, index = token, 0
            out.append(token)
            continue
        value = float(token)
        if command == "A":
            slot = index % 7
            if slot in (0, 1):
                value *= scale
            elif slot == 5:
                value = value * scale + dx
            elif slot == 6:
                value = value * scale + dy
        elif command == "H":
            value = value * scale + dx
        elif command == "V":
            value = value * scale + dy
        else:
            value = value * scale + (dx if index % 2 == 0 else dy)
        index += 1
        out.append(f"{value:.2f}".rstrip("0").rstrip("."))
    return " ".join(out)


# The wren, facing left with its tail cocked, in a 100 x 90 box.
WREN_BODY = (
    "M 22,44 C 24,30 46,28 62,34 C 74,38 80,46 80,54 "
    "C 80,68 64,76 48,75 C 32,74 20,62 22,44 Z"
)
WREN_HEAD = circle(28, 38, 13)
WREN_BEAK = "M 17,34 L 2,39 L 17,43 Z"
WREN_TAIL = "M 62,40 L 79,9 C 82,3 93,4 92,12 L 81,52 Z"
WREN_LEGS = "M 43,72 L 40,86 L 44,86 L 48,73 Z M 54,73 L 55,86 L 59,86 L 58,72 Z"
WREN_WING = "M 42,48 C 52,41 68,43 75,52 C 67,61 54,63 43,59 C 47,56 47,51 42,48 Z"
WREN_EYE = circle(26, 36, 2.8)
WREN_BARS = "M 79,24 L 89,21 L 88,24.5 L 78,27.5 Z M 76,33 L 87,30 L 86,33.5 L 75,36.5 Z"


def layers(size):
    """The drawing for an icon of size pixels: a list of (path data, paint)."""
    if size <= 32:
        return _small_layers()
    return _large_layers()


def _large_layers():
    cover = (LEATHER_LIGHT, LEATHER_DARK, 28, 16, 212, 228)
    out = [
        (rounded_rect(52, 30, 230, 242, 14), ("linear", 0, 30, 0, 242, PAGE_LIGHT, PAGE_DARK)),
    ]
    # Page edges along the right and the bottom of the block.
    for x in (219, 225):
        out.append((rect(x, 44, x + 2, 232), PAGE_LINE))
    for y in (233, 238):
        out.append((rect(66, y, 222, y + 1.6), PAGE_LINE))
    out += [
        (rounded_rect(*cover[2:], 16), ("linear", 28, 16, 212, 228, cover[0], cover[1])),
        (
            rounded_rect(28, 16, 70, 228, 16),
            ("linear", 28, 0, 70, 0, "#4a130d", SPINE),
        ),
        (rect(66, 16, 70, 228), GROOVE),
        (rect(28, 50, 66, 58), GOLD),
        (rect(28, 186, 66, 194), GOLD),
        # A tooled gold frame on the front board.
        (
            rounded_rect(86, 38, 196, 206, 10) + " " + rounded_rect(90, 42, 192, 202, 7, clockwise=False),
            GOLD,
        ),
        # The ribbon marker hanging out at the bottom.
        ("M 158,222 L 178,222 L 178,252 L 168,244 L 158,252 Z", GOLD_DARK),
    ]
    scale, dx, dy = 0.98, 91, 78
    for data, paint in (
        (WREN_TAIL, GOLD),
        (WREN_BODY, GOLD),
        (WREN_HEAD, GOLD),
        (WREN_BEAK, GOLD),
        (WREN_LEGS, GOLD),
        (WREN_WING, GOLD_DARK),
        (WREN_BARS, GOLD_DARK),
        (WREN_EYE, SPINE),
    ):
        out.append((place(data, scale, dx, dy), paint))
    return out


def _small_layers():
    # Units of 16 are whole pixels at 16 x 16 and two pixels at 32 x 32.
    out = [
        (rect(32, 32, 240, 240), ("linear", 0, 32, 0, 240, PAGE_LIGHT, PAGE_DARK)),
        (rounded_rect(16, 16, 224, 224, 24), ("linear", 16, 16, 224, 224, LEATHER_LIGHT, LEATHER_DARK)),
        (rounded_rect(16, 16, 64, 224, 24), SPINE),
        (rect(56, 16, 64, 224), GROOVE),
    ]
    scale, dx, dy = 1.45, 62, 52
    for data in (WREN_TAIL, WREN_BODY, WREN_HEAD, WREN_BEAK):
        out.append((place(data, scale, dx, dy), GOLD))
    return out


def _paint_function(paint, scale):
    if isinstance(paint, str):
        colour = pk.hex_colour(paint)
        return lambda x, y: colour
    _, x0, y0, x1, y1, c0, c1 = paint
    return pk.linear_gradient(x0, y0, x1, y1, [(0.0, pk.hex_colour(c0)), (1.0, pk.hex_colour(c1))], scale)


def draw(size):
    scale = size / 256.0
    picture = pk.Picture(size, size)
    for data, paint in layers(size):
        mask = pk.coverage(pk.flatten(data), size, size, scale)
        picture.fill_mask(mask, _paint_function(paint, scale))
    return picture


def svg():
    """The large drawing as an SVG document."""
    defs, shapes = [], []
    for n, (data, paint) in enumerate(_large_layers()):
        if isinstance(paint, str):
            fill = paint
        else:
            _, x0, y0, x1, y1, c0, c1 = paint
            defs.append(
                f'    <linearGradient id="g{n}" gradientUnits="userSpaceOnUse" '
                f'x1="{x0}" y1="{y0}" x2="{x1}" y2="{y1}">'
                f'<stop offset="0" stop-color="{c0}"/><stop offset="1" stop-color="{c1}"/>'
                f"</linearGradient>"
            )
            fill = f"url(#g{n})"
        shapes.append(f'  <path fill="{fill}" d="{data}"/>')
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">\n'
        "  <title>Wrenfold</title>\n"
        "  <defs>\n" + "\n".join(defs) + "\n  </defs>\n" + "\n".join(shapes) + "\n</svg>\n"
    )
