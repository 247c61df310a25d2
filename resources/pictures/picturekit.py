"""Small picture toolkit for make-pictures.py, on the Python standard library only.

It reads and writes 8-bit PNG files, keeps pictures as RGBA floats, fills
vector paths with anti-aliasing and turns the same paths into SVG text, so the
icon's PNG sizes and its SVG come from one drawing.
"""

import math
import struct
import zlib

# --------------------------------------------------------------------------
# PNG files


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """Reads an 8-bit, non-interlaced grey, RGB or RGBA PNG.

    Returns (width, height, channels, rows), rows being lists of byte values.
    """
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, header = 8, [], None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind = data[pos + 4 : pos + 8]
        body = data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if header is None:
        raise ValueError(f"{path}: no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        raise ValueError(f"{path}: only 8-bit grey, RGB or RGBA without interlace is read")
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        line = bytearray(raw[start + 1 : start + 1 + stride])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + previous[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                upper_left = previous[i - channels] if i >= channels else 0
                line[i] = (line[i] + _paeth(left, previous[i], upper_left)) & 255
        elif kind != 0:
            raise ValueError(f"{path}: unknown row filter {kind}")
        rows.append(line)
        previous = line
    return width, height, channels, rows


def _chunk(kind, body):
    return (
        struct.pack(">I", len(body))
        + kind
        + body
        + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    )


def write_png(path, picture, opaque=False):
    """Writes a Picture as an 8-bit RGBA PNG (RGB when opaque), without metadata,
    so the same drawing always gives the same bytes."""
    channels = 3 if opaque else 4
    raw = bytearray()
    for y in range(picture.height):
        raw.append(0)
        for x in range(picture.width):
            r, g, b, a = picture.get(x, y)
            if a > 0.0:
                # Pixels hold premultiplied colour; files hold straight colour.
                r, g, b = r / a, g / a, b / a
            values = (r, g, b) if opaque else (r, g, b, a)
            raw.extend(max(0, min(255, int(round(v * 255.0)))) for v in values)
    colour_type = 2 if opaque else 6
    header = struct.pack(">IIBBBBB", picture.width, picture.height, 8, colour_type, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(_chunk(b"IHDR", header))
        f.write(_chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(_chunk(b"IEND", b""))


# --------------------------------------------------------------------------
# Colours and pictures


def hex_colour(text, alpha=1.0):
    """'#rrggbb' to a straight (r, g, b, a) tuple of floats."""
    text = text.lstrip("#")
    return (
        int(text[0:2], 16) / 255.0,
        int(text[2:4], 16) / 255.0,
        int(text[4:6], 16) / 255.0,
        alpha,
    )


def mix(c1, c2, t):
    """Straight colours mixed linearly, t = 0 gives c1."""
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


class Picture:
    """RGBA pixels as premultiplied floats 0..1, row by row."""

    def __init__(self, width, height, fill=(0.0, 0.0, 0.0, 0.0)):
        self.width = width
        self.height = height
        r, g, b, a = fill
        self.px = [[r * a, g * a, b * a, a] for _ in range(width * height)]

    def get(self, x, y):
        return self.px[y * self.width + x]

    def set_straight(self, x, y, colour):
        r, g, b, a = colour
        self.px[y * self.width + x] = [r * a, g * a, b * a, a]

    def blend(self, x, y, colour, coverage=1.0):
        """Source-over of a straight colour with the given coverage."""
        if not 0 <= x < self.width or not 0 <= y < self.height:
            return
        r, g, b, a = colour
        a *= coverage
        if a <= 0.0:
            return
        p = self.px[y * self.width + x]
        keep = 1.0 - a
        p[0] = r * a + p[0] * keep
        p[1] = g * a + p[1] * keep
        p[2] = b * a + p[2] * keep
        p[3] = a + p[3] * keep

    def fill_mask(self, mask, paint):
        """Blends paint(x, y) -> straight colour through a coverage mask."""
        for y in range(self.height):
            row = mask[y]
            for x in range(self.width):
                c = row[x]
                if c > 0.0:
                    self.blend(x, y, paint(x + 0.5, y + 0.5), min(1.0, c))


# --------------------------------------------------------------------------
# Paths: a small subset of SVG path data (absolute M L H V C Q A Z)


def _tokens(data):
    number = ""
    for ch in data:
        if ch.isalpha() and ch not in "eE":
            if number:
                yield float(number)
                number = ""
            yield ch
        elif ch in " ,\t\n":
            if number:
                yield float(number)
                number = ""
        elif ch == "-" and number and number[-1] not in "eE":
            yield float(number)
            number = "-"
        else:
            number += ch
    if number:
        yield float(number)


def _arc_points(x0, y0, rx, ry, large, sweep, x1, y1):
    """Points along an SVG elliptical arc without rotation (endpoint form)."""
    if rx == 0 or ry == 0:
        return [(x1, y1)]
    dx, dy = (x0 - x1) / 2.0, (y0 - y1) / 2.0
    scale = (dx * dx) / (rx * rx) + (dy * dy) / (ry * ry)
    if scale > 1.0:
        rx, ry = rx * math.sqrt(scale), ry * math.sqrt(scale)
    num = rx * rx * ry * ry - rx * rx * dy * dy - ry * ry * dx * dx
    den = rx * rx * dy * dy + ry * ry * dx * dx
    factor = math.sqrt(max(0.0, num / den)) if den else 0.0
    if large == sweep:
        factor = -factor
    cx_, cy_ = factor * rx * dy / ry, -factor * ry * dx / rx
    cx, cy = cx_ + (x0 + x1) / 2.0, cy_ + (y0 + y1) / 2.0
    t0 = math.atan2((dy - cy_) / ry, (dx - cx_) / rx)
    t1 = math.atan2((-dy - cy_) / ry, (-dx - cx_) / rx)
    delta = t1 - t0
    if sweep and delta < 0:
        delta += 2 * math.pi
    elif not sweep and delta > 0:
        delta -= 2 * math.pi
    steps = max(4, int(abs(delta) * max(rx, ry) / 2.0))
    return [
        (cx + rx * math.cos(t0 + delta * i / steps), cy + ry * math.sin(t0 + delta * i / steps))
        for i in range(1, steps + 1)
    ]


def flatten(data, steps=24):
    """SVG path data to a list of closed polygons (lists of (x, y))."""
    polygons, current = [], []
    tokens = list(_tokens(data))
    i, command, x, y = 0, None, 0.0, 0.0

    def take(n):
        nonlocal i
        values = tokens[i : i + n]
        i += n
        return values

    while i < len(tokens):
        if isinstance(tokens[i], str):
            command = tokens[i]
            i += 1
        if command == "M":
            if current:
                polygons.append(current)
            x, y = take(2)
            current = [(x, y)]
            command = "L"
        elif command == "L":
            x, y = take(2)
            current.append((x, y))
        elif command == "H":
            (x,) = take(1)
            current.append((x, y))
        elif command == "V":
            (y,) = take(1)
            current.append((x, y))
        elif command == "C":
            x1, y1, x2, y2, x3, y3 = take(6)
            for k in range(1, steps + 1):
                t = k / steps
                u = 1 - t
                current.append(
                    (
                        u * u * u * x + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3,
                        u * u * u * y + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3,
                    )
                )
            x, y = x3, y3
        elif command == "Q":
            x1, y1, x2, y2 = take(4)
            for k in range(1, steps + 1):
                t = k / steps
                u = 1 - t
                current.append(
                    (u * u * x + 2 * u * t * x1 + t * t * x2, u * u * y + 2 * u * t * y1 + t * t * y2)
                )
            x, y = x2, y2
        elif command == "A":
            rx, ry, _rotation, large, sweep, x1, y1 = take(7)
            current.extend(_arc_points(x, y, rx, ry, int(large), int(sweep), x1, y1))
            x, y = x1, y1
        elif command == "Z":
            if current:
                polygons.append(current)
                x, y = current[0]
            current = []
            command = None
        else:
            raise ValueError(f"path command {command!r} is not handled")
    if current:
        polygons.append(current)
    return polygons


def coverage(polygons, width, height, scale=1.0, rows_per_pixel=16):
    """Anti-aliased nonzero-winding coverage of polygons, as rows of floats.

    Coordinates are multiplied by scale. Each pixel row is sampled on
    rows_per_pixel scanlines; along a scanline the covered length of each
    pixel is exact.
    """
    edges = []
    for polygon in polygons:
        n = len(polygon)
        for k in range(n):
            x0, y0 = polygon[k]
            x1, y1 = polygon[(k + 1) % n]
            x0, y0, x1, y1 = x0 * scale, y0 * scale, x1 * scale, y1 * scale
            if y0 == y1:
                continue
            winding = 1 if y1 > y0 else -1
            if y0 > y1:
                x0, y0, x1, y1 = x1, y1, x0, y0
            edges.append((y0, y1, x0, (x1 - x0) / (y1 - y0), winding))
    mask = [[0.0] * width for _ in range(height)]
    weight = 1.0 / rows_per_pixel
    for row in range(height):
        active = [e for e in edges if e[0] < row + 1 and e[1] > row]
        if not active:
            continue
        line = mask[row]
        for sub in range(rows_per_pixel):
            sy = row + (sub + 0.5) * weight
            crossings = sorted(
                (x0 + (sy - y0) * slope, w) for y0, y1, x0, slope, w in active if y0 <= sy < y1
            )
            winding, start = 0, 0.0
            for cx, w in crossings:
                before = winding
                winding += w
                if before == 0 and winding != 0:
                    start = cx
                elif before != 0 and winding == 0:
                    _add_span(line, start, cx, weight, width)
    return mask


def _add_span(line, xa, xb, weight, width):
    xa, xb = max(0.0, xa), min(float(width), xb)
    if xb <= xa:
        return
    first, last = int(xa), int(xb)
    if first == last:
        line[first] += (xb - xa) * weight
        return
    line[first] += (first + 1 - xa) * weight
    for x in range(first + 1, min(last, width)):
        line[x] += weight
    if last < width:
        line[last] += (xb - last) * weight


def linear_gradient(x0, y0, x1, y1, stops, scale=1.0):
    """paint(x, y) for a linear gradient; stops are (offset, straight colour)."""
    x0, y0, x1, y1 = x0 * scale, y0 * scale, x1 * scale, y1 * scale
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def paint(x, y):
        t = ((x - x0) * dx + (y - y0) * dy) / length2
        t = max(0.0, min(1.0, t))
        for (o0, c0), (o1, c1) in zip(stops, stops[1:]):
            if t <= o1:
                return mix(c0, c1, 0.0 if o1 == o0 else (t - o0) / (o1 - o0))
        return stops[-1][1]

    return paint


def stroke_polyline(points, half_width):
    """A polygon list that strokes an open polyline with round joins and caps."""
    shapes = []
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / length * half_width, dx / length * half_width
        shapes.append([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)])
    for x, y in points:
        shapes.append(
            [
                # Wound the same way as the segment quads, so overlaps never cancel.
                (x + half_width * math.cos(-a * math.pi / 8), y + half_width * math.sin(-a * math.pi / 8))
                for a in range(16)
            ]
        )
    return shapes

