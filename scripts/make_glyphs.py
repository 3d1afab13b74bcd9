#!/usr/bin/env python3
"""Writes the button glyphs and the program icon as XPM files in resources/,
and the icon once more as a PNG for the desktop's icon theme (not every
desktop still reads XPM icons).

The pictures are drawn here from a few shapes, so that they can be changed
and drawn again: python3 scripts/make_glyphs.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources")


def write_xpm(path, name, rows, palette):
    h = len(rows)
    w = len(rows[0])
    with open(path, "w") as f:
        f.write("/* XPM */\n")
        f.write(f"static const char *{name}[] = {{\n")
        f.write(f'"{w} {h} {len(palette)} 1",\n')
        for ch, col in palette.items():
            f.write(f'"{ch} c {col}",\n')
        for i, r in enumerate(rows):
            f.write(f'"{r}"' + (",\n" if i < h - 1 else "\n"))
        f.write("};\n")


def write_png(path, rows, palette):
    """An 8-bit palette PNG of rows; palette maps each character to #RRGGBB."""
    chars = list(palette)
    index = {ch: i for i, ch in enumerate(chars)}
    h = len(rows)
    w = len(rows[0])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    plte = b"".join(bytes.fromhex(palette[ch][1:]) for ch in chars)
    # Each scan line starts with filter type 0 (none).
    raw = b"".join(b"\0" + bytes(index[ch] for ch in r) for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 3, 0, 0, 0)))
        f.write(chunk(b"PLTE", plte))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def grid(w, h, fill="."):
    return [[fill] * w for _ in range(h)]


def check_mark(size=16):
    g = grid(size, size)
    # Two strokes: a short one down to the right, a long one up to the right.
    pts = [(2, 8), (6, 12), (14, 3)]
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        n = max(abs(x1 - x0), abs(y1 - y0)) * 4
        for i in range(n + 1):
            x = x0 + (x1 - x0) * i / n
            y = y0 + (y1 - y0) * i / n
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    xi, yi = int(round(x + dx * 0.6)), int(round(y + dy * 0.6))
                    if 0 <= xi < size and 0 <= yi < size:
                        g[yi][xi] = "g"
    # A darker outline at the lower edge of the stroke.
    for y in range(size - 1, 0, -1):
        for x in range(size):
            if g[y][x] == "." and g[y - 1][x] == "g":
                g[y][x] = "d"
    return ["".join(r) for r in g]


def no_sign(size=16):
    g = grid(size, size)
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            r = math.hypot(x - c, y - c)
            on_ring = 5.0 <= r <= 7.3
            # The slash from top-left to bottom-right inside the ring.
            on_slash = r < 5.5 and abs((x - c) - (y - c)) <= 1.2
            if on_ring or on_slash:
                g[y][x] = "r"
            elif 4.4 <= r < 5.0 or 7.3 < r <= 7.9:
                g[y][x] = "d"
    return ["".join(r) for r in g]


def grey(rows):
    return [r.replace("g", "G").replace("r", "G").replace("d", "W") for r in rows]


def icon(size=32):
    """The program icon: a bold red 'T' with a yellow inside on a silver tile
    with a grey drop shadow, in the 16-colour palette."""
    g = grid(size, size, "s")
    for i in range(size):
        g[0][i] = g[i][0] = "w"
        g[size - 1][i] = g[i][size - 1] = "k"
    bar = [(x, y) for x in range(5, 26) for y in range(5, 11)]
    stem = [(x, y) for x in range(12, 19) for y in range(11, 27)]
    shape = set(bar + stem)
    for x, y in shape:
        if (x + 2, y + 2) not in shape and 0 < x + 2 < size - 1 and 0 < y + 2 < size - 1:
            g[y + 2][x + 2] = "a"
    for x, y in shape:
        edge = any((x + dx, y + dy) not in shape for dx in (-1, 0, 1) for dy in (-1, 0, 1))
        g[y][x] = "r" if edge else "y"
    return ["".join(r) for r in g]


def main():
    os.makedirs(os.path.join(OUT, "glyphs"), exist_ok=True)
    os.makedirs(os.path.join(OUT, "icon"), exist_ok=True)
    pal = {".": "None", "g": "#00A000", "d": "#006000", "r": "#E00000",
           "G": "#808080", "W": "#FFFFFF"}
    chk = check_mark()
    write_xpm(os.path.join(OUT, "glyphs", "check.xpm"), "check", chk, {k: pal[k] for k in ".gd"})
    write_xpm(os.path.join(OUT, "glyphs", "check_grey.xpm"), "check_grey", grey(chk), {k: pal[k] for k in ".GW"})
    write_xpm(os.path.join(OUT, "glyphs", "yes.xpm"), "yes", chk, {k: pal[k] for k in ".gd"})
    write_xpm(os.path.join(OUT, "glyphs", "yes_grey.xpm"), "yes_grey", grey(chk), {k: pal[k] for k in ".GW"})
    no = no_sign()
    no_pal = {".": "None", "r": "#E00000", "d": "#800000"}
    write_xpm(os.path.join(OUT, "glyphs", "no.xpm"), "no", no, no_pal)
    write_xpm(os.path.join(OUT, "glyphs", "no_grey.xpm"), "no_grey", grey(no), {k: pal[k] for k in ".GW"})
    # The 16 colours of the classic palette; the icon uses six of them.
    ipal = {"s": "#C0C0C0", "w": "#FFFFFF", "k": "#000000", "a": "#808080",
            "r": "#FF0000", "y": "#FFFF00"}
    ico = icon()
    write_xpm(os.path.join(OUT, "icon", "titlora.xpm"), "titlora", ico, ipal)
    write_png(os.path.join(OUT, "icon", "titlora.png"), ico, ipal)


if __name__ == "__main__":
    main()
