#!/usr/bin/python3
"""Writes PNG files of every colour type and depth (colour keys, palettes with alpha, Adam7,
every row filter) into FOLDER, and beside each NAME.png the pixels PIL reads from it as
NAME.rgba (red, green, blue, alpha bytes, rows top to bottom). Prints the names, one a line.

    png_kinds.py FOLDER

PIL keeps 16-bit colour keys and those of small gray depths as numbers it does not compare with
its 8-bit pixels, so for keyed files the alpha comes from the samples written: 0 where a pixel's
samples equal the key, else 255. 16-bit gray reads as 32-bit integers, taken by their high byte
as PIL takes the other 16-bit samples."""
import os
import random
import struct
import sys
import zlib

from PIL import Image

CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def pack_row(samples, depth):
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc = acc << depth | s
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def filtered(row, prev, kind, bpp):
    out = bytearray([kind])
    for i, x in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = prev[i] if prev else 0
        c = prev[i - bpp] if prev and i >= bpp else 0
        pred = [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]
        out.append((x - pred) & 0xFF)
    return bytes(out)


def image_data(pixels, width, height, depth, channels, interlaced, rng):
    """pixels[y][x] is a tuple of samples; every row gets a filter picked at random."""
    bpp = max(1, depth * channels // 8)
    passes = ADAM7 if interlaced else [(0, 0, 1, 1)]
    raw = bytearray()
    for x0, y0, dx, dy in passes:
        xs, ys = range(x0, width, dx), range(y0, height, dy)
        if not xs or not ys:
            continue
        prev = None
        for y in ys:
            row = pack_row([s for x in xs for s in pixels[y][x]], depth)
            raw += filtered(row, prev, rng.randrange(5), bpp)
            prev = row
    return zlib.compress(bytes(raw), 9)


def make(folder, name, color_type, depth, width=37, height=23, key=False, alpha_entries=0, interlaced=False):
    rng = random.Random(name)
    top = (1 << depth) - 1
    channels = CHANNELS[color_type]
    palette_size = min(1 << depth, 200) if color_type == 3 else 0
    pick = (lambda: rng.randrange(palette_size)) if color_type == 3 else (lambda: rng.randint(0, top))
    pixels = [[tuple(pick() for _ in range(channels)) for _ in range(width)] for _ in range(height)]
    extra = b""
    key_samples = None
    if color_type == 3:
        entries = [(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(palette_size)]
        extra += chunk(b"PLTE", b"".join(bytes(e) for e in entries))
        if alpha_entries:
            extra += chunk(b"tRNS", bytes(rng.randrange(256) for _ in range(min(alpha_entries, palette_size))))
    if key:
        key_samples = tuple(rng.randint(0, top) for _ in range(channels))
        for y in range(height):
            for x in range(width):
                if (x * 7 + y * 3) % 5 == 0:
                    pixels[y][x] = key_samples
        extra += chunk(b"tRNS", b"".join(struct.pack(">H", s) for s in key_samples))
    header = struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 1 if interlaced else 0)
    data = image_data(pixels, width, height, depth, channels, interlaced, rng)
    # The image data split over chunks, as writers that stream it do.
    cut = len(data) // 3
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + chunk(b"IDAT", data[:cut]) +
           chunk(b"IDAT", data[cut:]) + chunk(b"IEND", b""))
    path = os.path.join(folder, name + ".png")
    with open(path, "wb") as f:
        f.write(png)

    im = Image.open(path)
    im.load()
    if im.mode == "I":
        grays = [v >> 8 for v in im.getdata()]
        rgba = [(g, g, g, 255) for g in grays]
    else:
        rgba = list(im.convert("RGBA").getdata())
    if key_samples is not None:
        flat = [p for row in pixels for p in row]
        rgba = [(r, g, b, 0 if s == key_samples else 255) for (r, g, b, _), s in zip(rgba, flat)]
    with open(os.path.join(folder, name + ".rgba"), "wb") as f:
        f.write(bytes(v for p in rgba for v in p))
    print(name)


def main():
    folder = sys.argv[1]
    kinds = [
        ("gray1", 0, 1, {}), ("gray2", 0, 2, {}), ("gray4", 0, 4, {}), ("gray8", 0, 8, {}), ("gray16", 0, 16, {}),
        ("gray2-key", 0, 2, {"key": True}), ("gray8-key", 0, 8, {"key": True}), ("gray16-key", 0, 16, {"key": True}),
        ("rgb8", 2, 8, {}), ("rgb16", 2, 16, {}), ("rgb8-key", 2, 8, {"key": True}), ("rgb16-key", 2, 16, {"key": True}),
        ("pal1", 3, 1, {}), ("pal2", 3, 2, {}), ("pal4", 3, 4, {"alpha_entries": 9}), ("pal8", 3, 8, {}),
        ("pal8-alpha", 3, 8, {"alpha_entries": 120}),
        ("grayalpha8", 4, 8, {}), ("grayalpha16", 4, 16, {}), ("rgba8", 6, 8, {}), ("rgba16", 6, 16, {}),
        ("rgb8-adam7", 2, 8, {"interlaced": True}), ("rgb16-key-adam7", 2, 16, {"key": True, "interlaced": True}),
        ("rgba16-adam7", 6, 16, {"interlaced": True}), ("pal2-adam7", 3, 2, {"interlaced": True}),
        ("gray1-adam7", 0, 1, {"interlaced": True}), ("gray4-adam7-tiny", 0, 4, {"interlaced": True, "width": 3, "height": 2}),
        ("rgb16-key-wide", 2, 16, {"key": True, "width": 93, "height": 15}),
    ]
    for name, color_type, depth, options in kinds:
        make(folder, name, color_type, depth, **options)


if __name__ == "__main__":
    main()
