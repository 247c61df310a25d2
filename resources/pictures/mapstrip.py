"""The map strip behind the main window's header: 510 x 62 pixels of the world.

The land comes from the Natural Earth I shaded relief raster (public domain)
that Debian's python-cartopy-data package ships at 0.5 degree per pixel. The
strip shows the whole round of the earth in plate carree at 360/510 degree per
pixel, from LATITUDE_TOP down, starting at LONGITUDE_LEFT, in pale colours so
that the black and dark red labels over it stay easy to read. At scale 2 the
same strip is drawn on twice as many pixels each way (1020 x 124), for a
screen at 200 %.
"""

import math

import picturekit as pk

BASE_WIDTH, BASE_HEIGHT = 510, 62
# The size and the degrees per pixel of the strip being drawn; draw() sets them for its scale.
WIDTH, HEIGHT = BASE_WIDTH, BASE_HEIGHT
DEGREES_PER_PIXEL = 360.0 / WIDTH
LONGITUDE_LEFT = -132.0  # the west coast of North America at the left edge
LATITUDE_TOP = 64.0  # Hudson Bay, Scandinavia and Siberia in the top row
SUPERSAMPLE = 4

SEA = pk.hex_colour("#dae6ea")
SEA_NEAR_COAST = pk.hex_colour("#c6d9e1")
LAND = pk.hex_colour("#f1e8cf")
COAST = pk.hex_colour("#94896b")
GRID = pk.hex_colour("#7f97a3")


class SourceRaster:
    """The source picture as a land field (1 land or ice, 0 water) and colours."""

    def __init__(self, path):
        self.width, self.height, channels, rows = pk.read_png(path)
        if channels < 3:
            raise ValueError(f"{path}: a colour picture is needed")
        self.land, self.colour = [], []
        for row in rows:
            land_row, colour_row = [], []
            for x in range(self.width):
                r, g, b = row[x * channels : x * channels + 3]
                # Water is clearly bluer than it is red; land and ice are not.
                blueness = b - r
                land_row.append(min(1.0, max(0.0, (70.0 - blueness) / 40.0)))
                colour_row.append((r / 255.0, g / 255.0, b / 255.0))
            self.land.append(land_row)
            self.colour.append(colour_row)

    def _where(self, longitude, latitude):
        u = (longitude + 180.0) / 360.0 * self.width - 0.5
        v = (90.0 - latitude) / 180.0 * self.height - 0.5
        x0, y0 = math.floor(u), math.floor(v)
        return x0, y0, u - x0, v - y0

    def _sample(self, grid, longitude, latitude, blend):
        x0, y0, fx, fy = self._where(longitude, latitude)
        y0c = min(max(y0, 0), self.height - 1)
        y1c = min(max(y0 + 1, 0), self.height - 1)
        x0w, x1w = x0 % self.width, (x0 + 1) % self.width
        top = blend(grid[y0c][x0w], grid[y0c][x1w], fx)
        bottom = blend(grid[y1c][x0w], grid[y1c][x1w], fx)
        return blend(top, bottom, fy)

    def land_at(self, longitude, latitude):
        return self._sample(self.land, longitude, latitude, lambda a, b, t: a + (b - a) * t)

    def colour_at(self, longitude, latitude):
        return self._sample(
            self.colour,
            longitude,
            latitude,
            lambda a, b, t: tuple(p + (q - p) * t for p, q in zip(a, b)),
        )


def _land_samples(source):
    """Land (True) or water for every sub-sample of the strip."""
    step = DEGREES_PER_PIXEL / SUPERSAMPLE
    grid = []
    for sy in range(HEIGHT * SUPERSAMPLE):
        latitude = LATITUDE_TOP - (sy + 0.5) * step
        grid.append(
            [
                source.land_at(LONGITUDE_LEFT + (sx + 0.5) * step, latitude) >= 0.5
                for sx in range(WIDTH * SUPERSAMPLE)
            ]
        )
    return grid


def _coverage_and_coast(samples):
    """Per pixel: the land fraction and the fraction of coast line in it.

    A sub-sample is on the coast when the other kind lies within half a
    pixel of it, so the coast is a line about one pixel wide, centred on the
    shore.
    """
    reach = SUPERSAMPLE // 2
    offsets = [
        (dx, dy)
        for dy in range(-reach, reach + 1)
        for dx in range(-reach, reach + 1)
        if 0 < dx * dx + dy * dy <= reach * reach
    ]
    rows, cols = len(samples), len(samples[0])
    land = [[0.0] * WIDTH for _ in range(HEIGHT)]
    coast = [[0.0] * WIDTH for _ in range(HEIGHT)]
    weight = 1.0 / (SUPERSAMPLE * SUPERSAMPLE)
    for sy in range(rows):
        line = samples[sy]
        py = sy // SUPERSAMPLE
        # Rows without a shore need no neighbour test.
        nearby = [samples[min(max(sy + dy, 0), rows - 1)] for dy in range(-reach, reach + 1)]
        uniform = all(all(r) for r in nearby) or not any(any(r) for r in nearby)
        for sx in range(cols):
            px = sx // SUPERSAMPLE
            here = line[sx]
            if here:
                land[py][px] += weight
            if uniform:
                continue
            for dx, dy in offsets:
                if nearby[dy + reach][(sx + dx) % cols] != here:
                    coast[py][px] += weight
                    break
    return land, coast


def _blur(grid, radius):
    """Box blur, wrapping round the earth sideways and clamped at top and bottom."""
    height, width = len(grid), len(grid[0])
    size = 2 * radius + 1
    across = [
        [sum(row[(x + k) % width] for k in range(-radius, radius + 1)) / size for x in range(width)]
        for row in grid
    ]
    return [
        [
            sum(across[min(max(y + k, 0), height - 1)][x] for k in range(-radius, radius + 1)) / size
            for x in range(width)
        ]
        for y in range(height)
    ]


def _grain(x, y):
    """A fixed paper grain in -1..1, the same at every run."""
    n = (x * 374761393 + y * 668265263) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFFFF) / 32767.5 - 1.0


def _on_graticule(x, y):
    """Faint dotted lines every 30 degrees of longitude and 15 of latitude."""
    longitude = LONGITUDE_LEFT + (x + 0.5) * DEGREES_PER_PIXEL
    latitude = LATITUDE_TOP - (y + 0.5) * DEGREES_PER_PIXEL
    half = DEGREES_PER_PIXEL / 2.0
    meridian = abs((longitude + 180.0 + half) % 30.0 - half) < half
    parallel = abs((latitude + 90.0 + half) % 15.0 - half) < half
    return (meridian and y % 3 != 2) or (parallel and x % 3 != 2)


def draw(source_path, scale=1):
    global WIDTH, HEIGHT, DEGREES_PER_PIXEL
    WIDTH, HEIGHT = BASE_WIDTH * scale, BASE_HEIGHT * scale
    DEGREES_PER_PIXEL = 360.0 / WIDTH
    source = SourceRaster(source_path)
    land, coast = _coverage_and_coast(_land_samples(source))
    near_land = _blur(_blur(land, 2 * scale), 2 * scale)
    picture = pk.Picture(WIDTH, HEIGHT)
    for y in range(HEIGHT):
        latitude = LATITUDE_TOP - (y + 0.5) * DEGREES_PER_PIXEL
        for x in range(WIDTH):
            longitude = LONGITUDE_LEFT + (x + 0.5) * DEGREES_PER_PIXEL
            # Water darkens a little towards the shore, as on engraved maps.
            sea = pk.mix(SEA, SEA_NEAR_COAST, min(1.0, near_land[y][x] * 2.2))
            if _on_graticule(x, y):
                sea = pk.mix(sea, GRID, 0.22)
            # Land keeps a faint trace of the relief's own tints.
            r, g, b = source.colour_at(longitude, latitude)
            relief = pk.mix(LAND, (r, g, b, 1.0), 0.22)
            colour = pk.mix(sea, relief, land[y][x])
            colour = pk.mix(colour, COAST, min(1.0, coast[y][x] * 1.3) * 0.8)
            grain = _grain(x, y) * 0.012
            colour = tuple(min(1.0, max(0.0, c + grain)) for c in colour[:3]) + (1.0,)
            picture.set_straight(x, y, colour)
    return picture
