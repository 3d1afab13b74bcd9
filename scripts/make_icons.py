#!/usr/bin/env python3
"""Draws the program's icon for the desktop's icon theme: PNGs of 16, 32, 48,
64, 128 and 256 pixels and a scalable SVG, all from the one set of shapes
below, into resources/icons/hicolor/<size>/apps/titlora.<ext>.

The icon shows what Titlora does: a bold 'T' with a red rim that ramps to a
yellow inside, casting a soft shadow on a silver tile. The PNGs are painted
by distance from the letter's edge, as the program paints its titles, and
smoothed by sampling each pixel on a grid. Standard library only; run it
again after changing a shape: python3 scripts/make_icons.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "icons", "hicolor")
SIZES = (16, 32, 48, 64, 128, 256)

# Shapes on a 256-unit square; a rectangle is (centre x, centre y, half
# width, half height).
UNITS = 256.0
TILE = (128.0, 128.0, 118.0, 118.0)
TILE_RADIUS = 36.0
TILE_BORDER = 3.0
T_BARS = ((128.0, 76.0, 86.0, 26.0), (128.0, 132.0, 28.0, 82.0))
SHADOW_OFFSET = (10.0, 10.0)
SHADOW_SOFTNESS = 10.0  # units over which the shadow fades out
SHADOW_OPACITY = 0.45
RIM = 9.0  # width of the red rim
RAMP = 16.0  # width over which the rim's red turns into the inside's yellow

TILE_TOP = (0xE4, 0xE4, 0xE4)
TILE_BOTTOM = (0xA8, 0xA8, 0xA8)
TILE_EDGE = (0x70, 0x70, 0x70)
RIM_COLOUR = (0xC0, 0x10, 0x10)
INSIDE_COLOUR = (0xFF, 0xE0, 0x30)


def rect_distance(x, y, r, round_by=0.0):
    """Signed distance from (x, y) to rectangle r with corners rounded by
    round_by: negative inside, in units."""
    cx, cy, hx, hy = r
    qx = abs(x - cx) - hx + round_by
    qy = abs(y - cy) - hy + round_by
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - round_by


def letter_distance(x, y):
    return min(rect_distance(x, y, b) for b in T_BARS)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def over(dst, colour, alpha):
    """colour at opacity alpha over dst, both as (r, g, b, a) with a in 0..1."""
    r, g, b, a = dst
    out_a = alpha + a * (1.0 - alpha)
    if out_a <= 0.0:
        return (0.0, 0.0, 0.0, 0.0)
    k = a * (1.0 - alpha)
    return tuple((colour[i] * alpha + (r, g, b)[i] * k) / out_a for i in range(3)) + (out_a,)


def sample(x, y):
    """The icon's colour at (x, y), in units, as (r, g, b, a)."""
    pixel = (0.0, 0.0, 0.0, 0.0)
    tile = rect_distance(x, y, TILE, TILE_RADIUS)
    if tile > 0.0:
        return pixel
    t = (y - (TILE[1] - TILE[3])) / (2.0 * TILE[3])
    pixel = mix(TILE_TOP, TILE_BOTTOM, min(max(t, 0.0), 1.0)) + (1.0,)
    if tile > -TILE_BORDER:
        pixel = TILE_EDGE + (1.0,)
    shadow = letter_distance(x - SHADOW_OFFSET[0], y - SHADOW_OFFSET[1])
    if shadow < SHADOW_SOFTNESS:
        fade = min(1.0, (SHADOW_SOFTNESS - shadow) / (2.0 * SHADOW_SOFTNESS))
        pixel = over(pixel, (0.0, 0.0, 0.0), SHADOW_OPACITY * fade)
    depth = -letter_distance(x, y)
    if depth >= 0.0:
        ramp = min(max((depth - RIM) / RAMP, 0.0), 1.0)
        pixel = over(pixel, mix(RIM_COLOUR, INSIDE_COLOUR, ramp), 1.0)
    return pixel


def render(size):
    """RGBA rows of the icon at size pixels, each pixel the mean of a grid of
    samples (premultiplied, so that the edges blend with any background)."""
    grid = 4 if size <= 64 else 3
    scale = UNITS / size
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(grid):
                for sx in range(grid):
                    x = (px + (sx + 0.5) / grid) * scale
                    y = (py + (sy + 0.5) / grid) * scale
                    r, g, b, a = sample(x, y)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = grid * grid
            a = acc[3] / n
            if a > 0.0:
                rgb = [min(255, int(round(acc[i] / acc[3]))) for i in range(3)]
            else:
                rgb = [0, 0, 0]
            row += bytes(rgb + [int(round(a * 255))])
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    """An 8-bit RGBA PNG, with no time or text chunks, so that drawing it
    again gives the same bytes."""
    h = len(rows)
    w = len(rows[0]) // 4

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + r for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def rect_path(r, inset=0.0):
    cx, cy, hx, hy = r
    x0, y0, x1, y1 = cx - hx + inset, cy - hy + inset, cx + hx - inset, cy + hy - inset
    return f"M{x0:g} {y0:g}H{x1:g}V{y1:g}H{x0:g}Z"


def letter_path(inset=0.0):
    return "".join(rect_path(b, inset) for b in T_BARS)


def hexcolour(c):
    return "#%02x%02x%02x" % tuple(int(v) for v in c)


def write_svg(path):
    """The same shapes as an SVG: the ramp from rim to inside is the inside's
    yellow blurred over the red, within the letter."""
    tx, ty, thx, thy = TILE
    x0, y0 = tx - thx, ty - thy
    half = TILE_BORDER / 2.0
    svg = f"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="{UNITS:g}" height="{UNITS:g}" viewBox="0 0 {UNITS:g} {UNITS:g}">
  <title>Titlora</title>
  <defs>
    <linearGradient id="tile" x1="0" y1="{y0:g}" x2="0" y2="{ty + thy:g}" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="{hexcolour(TILE_TOP)}"/>
      <stop offset="1" stop-color="{hexcolour(TILE_BOTTOM)}"/>
    </linearGradient>
    <filter id="shadow" x="-20%" y="-20%" width="140%" height="140%">
      <feGaussianBlur stdDeviation="{SHADOW_SOFTNESS / 2:g}"/>
    </filter>
    <filter id="ramp" x="-20%" y="-20%" width="140%" height="140%">
      <feGaussianBlur stdDeviation="{RAMP / 3:g}"/>
    </filter>
    <clipPath id="letter">
      <path d="{letter_path()}"/>
    </clipPath>
  </defs>
  <rect x="{x0 + half:g}" y="{y0 + half:g}" width="{2 * thx - TILE_BORDER:g}" height="{2 * thy - TILE_BORDER:g}"
        rx="{TILE_RADIUS - half:g}" fill="url(#tile)" stroke="{hexcolour(TILE_EDGE)}" stroke-width="{TILE_BORDER:g}"/>
  <path d="{letter_path()}" transform="translate({SHADOW_OFFSET[0]:g} {SHADOW_OFFSET[1]:g})"
        fill="#000000" fill-opacity="{SHADOW_OPACITY:g}" filter="url(#shadow)"/>
  <path d="{letter_path()}" fill="{hexcolour(RIM_COLOUR)}"/>
  <g clip-path="url(#letter)">
    <path d="{letter_path(RIM + RAMP / 4)}" fill="{hexcolour(INSIDE_COLOUR)}" filter="url(#ramp)"/>
  </g>
</svg>
"""
    with open(path, "w") as f:
        f.write(svg)


def main():
    for size in SIZES:
        folder = os.path.join(OUT, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, "titlora.png"), render(size))
    folder = os.path.join(OUT, "scalable", "apps")
    os.makedirs(folder, exist_ok=True)
    write_svg(os.path.join(folder, "titlora.svg"))


if __name__ == "__main__":
    main()
