"""The two page arrows, 17 x 17 pixels on a transparent background.

Each is a block arrow in deep ink blue with a thin pale rim, so it stands out
on the map's light sea and land alike. The right arrow is the left one
mirrored. At scale 2 the same shapes give the 34 x 34 pictures of a screen at
200 %.
"""

import picturekit as pk

SIZE = 17

# Left-pointing arrow; straight edges lie on pixel borders where they can.
OUTLINE = [(1.6, 8.5), (8.0, 2.0), (8.0, 6.0), (15.0, 6.0), (15.0, 11.0), (8.0, 11.0), (8.0, 15.0)]
RIM = pk.hex_colour("#fbf8ee", 0.85)
# Lit from above: light at the top edge, deep ink below the middle.
SHADES = [
    (0.0, pk.hex_colour("#6a90b1")),
    (0.45, pk.hex_colour("#34597c")),
    (1.0, pk.hex_colour("#1a3049")),
]


def draw(pointing_left, scale=1):
    size = SIZE * scale
    picture = pk.Picture(size, size)
    rim = pk.coverage(
        pk.stroke_polyline(OUTLINE + OUTLINE[:1], 1.05) + [OUTLINE], size, size, scale=scale
    )
    picture.fill_mask(rim, lambda x, y: RIM)
    body = pk.coverage([OUTLINE], size, size, scale=scale)
    picture.fill_mask(body, pk.linear_gradient(0, 3, 0, 14, SHADES, scale=scale))
    if not pointing_left:
        picture.px = [
            picture.px[y * size + (size - 1 - x)] for y in range(size) for x in range(size)
        ]
    return picture
