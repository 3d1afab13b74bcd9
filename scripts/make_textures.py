#!/usr/bin/env python3
"""Draws the fill textures shipped with Titlora into resources/textures/.

Each texture is procedural: fractal value noise on a lattice that wraps
around, so that every picture tiles without a seam, turned into colour by a
formula of its own (veins, rings, streaks, cracks). The lattice values come
from an integer hash, so the same script always draws the same pixels.

    python3 scripts/make_textures.py [OUTPUT_DIR]
"""
import math
import os
import struct
import sys

# The fill swatches sample a tile of at most 42 pixels a side (the swatch's
# height less two): a larger picture would repeat with a seam.
SIZE = 40


def lattice(ix, iy, period, seed):
    """A value in [0, 1) for a lattice point, the lattice wrapping at period."""
    ix %= period
    iy %= period
    h = (ix * 374761393 + iy * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFFFF) / float(1 << 24)


def smooth(t):
    return t * t * (3 - 2 * t)


def noise(x, y, period, seed):
    """Value noise at (x, y), in lattice units; tiles every period units."""
    ix, iy = math.floor(x), math.floor(y)
    fx, fy = smooth(x - ix), smooth(y - iy)
    a = lattice(ix, iy, period, seed)
    b = lattice(ix + 1, iy, period, seed)
    c = lattice(ix, iy + 1, period, seed)
    d = lattice(ix + 1, iy + 1, period, seed)
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy


def fbm(u, v, base, octaves, seed, turbulent=False):
    """Fractal sum of octaves over the tile (u, v in [0, 1)), in [0, 1]."""
    total, amplitude, norm = 0.0, 1.0, 0.0
    period = base
    for o in range(octaves):
        n = noise(u * period, v * period, period, seed + o)
        if turbulent:
            n = abs(2 * n - 1)
        total += n * amplitude
        norm += amplitude
        amplitude *= 0.5
        period *= 2
    return total / norm


def mix(c1, c2, t):
    t = min(max(t, 0.0), 1.0)
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


def jade(u, v):
    t = fbm(u, v, 4, 5, 11)
    veins = abs(math.sin((u + 2.2 * fbm(u, v, 2, 4, 17)) * 2 * math.pi * 2))
    c = mix((20, 92, 52), (96, 184, 120), t)
    return mix(c, (200, 240, 205), (1 - veins) ** 6 * 0.7)


def marble(u, v):
    turb = fbm(u, v, 2, 4, 23, turbulent=True)
    s = math.sin((u + v + 1.2 * turb) * 2 * math.pi)
    vein = (1 - abs(s)) ** 6
    base = mix((236, 233, 226), (214, 210, 204), fbm(u, v, 8, 3, 29))
    return mix(base, (92, 94, 104), vein * 0.85)


def wood(u, v):
    # Rings around a centre off the tile, warped; a period of whole rings
    # in both directions keeps the tile seamless.
    warp = fbm(u, v, 2, 4, 31)
    rings = (math.sin((u + 0.35 * warp) * 2 * math.pi * 4) + 1) / 2
    grain = fbm(u, v, 16, 3, 37)
    c = mix((120, 70, 32), (188, 128, 70), rings ** 0.7)
    return mix(c, (84, 48, 20), grain * 0.35)


def brushed_metal(u, v):
    streak = fbm(u * 1.0, v, 2, 6, 41) * 0.4 + noise(u * 4, v * 32, 32, 43) * 0.6
    sheen = (math.sin(v * 2 * math.pi) + 1) / 2
    c = mix((150, 154, 160), (214, 218, 224), streak)
    return mix(c, (236, 238, 242), sheen * 0.25)


def stone(u, v):
    t = fbm(u, v, 4, 6, 53)
    cracks = fbm(u, v, 3, 4, 59, turbulent=True)
    c = mix((98, 96, 90), (170, 166, 156), t)
    speck = lattice(int(u * SIZE), int(v * SIZE), SIZE, 61)
    c = mix(c, (60, 58, 54), 0.8 if speck > 0.992 else 0.0)
    return mix(c, (52, 50, 46), max(0.0, 0.12 - cracks) * 6)


def lava(u, v):
    turb = fbm(u, v, 3, 6, 71, turbulent=True)
    heat = (1 - turb) ** 3
    c = mix((36, 8, 4), (200, 40, 8), heat * 1.6)
    return mix(c, (255, 214, 64), max(0.0, heat - 0.55) * 2.5)


TEXTURES = {
    "Jade.bmp": jade,
    "Marble.bmp": marble,
    "Wood.bmp": wood,
    "Brushed Metal.bmp": brushed_metal,
    "Stone.bmp": stone,
    "Lava.bmp": lava,
}


def write_bmp(path, pixels, size):
    """A 24-bit Windows bitmap, bottom row first, rows padded to 4 bytes."""
    row_bytes = (size * 3 + 3) & ~3
    data = bytearray()
    for y in range(size - 1, -1, -1):
        row = bytearray()
        for x in range(size):
            r, g, b = pixels[y * size + x]
            row += bytes((b, g, r))
        row += bytes(row_bytes - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "textures")
    os.makedirs(out, exist_ok=True)
    for name, shade in TEXTURES.items():
        pixels = []
        for y in range(SIZE):
            for x in range(SIZE):
                c = shade(x / SIZE, y / SIZE)
                pixels.append(tuple(int(round(min(max(ch, 0), 255))) for ch in c))
        write_bmp(os.path.join(out, name), pixels, SIZE)
        print("wrote", os.path.join(out, name))


if __name__ == "__main__":
    main()
