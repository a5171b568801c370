#!/usr/bin/python3
# Valid GIFs for the picture tests, written by PIL and by a plain writer of our own, and
# what PIL draws for each frame of every GIF in a folder.
#   valid_gifs.py write FOLDER    PIL's optimised animations and the plain writer's files
#   valid_gifs.py expect FOLDER   one line a file: name, screen size, then for each frame the
#                                 CRC-32 of PIL's frame (RGB over white, top row first)
import struct
import sys
import zlib
from pathlib import Path

from PIL import Image, ImageSequence


def lzw(pixels, bits):
    """Codes of the pixels, a clear code before the table would widen the codes."""
    min_size = max(2, bits)
    clear = 1 << min_size
    out, acc, nbits = bytearray(), 0, 0

    def put(code):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += min_size + 1
        while nbits >= 8:
            out.append(acc & 255)
            acc >>= 8
            nbits -= 8

    put(clear)
    run = 0
    for p in pixels:
        put(p)
        run += 1
        if run == clear - 2:
            put(clear)
            run = 0
    put(clear + 1)
    if nbits:
        out.append(acc & 255)
    blocks = bytearray([min_size])
    for i in range(0, len(out), 255):
        blocks += bytes([len(out[i:i + 255])]) + out[i:i + 255]
    return bytes(blocks) + b"\0"


def plain_gif(width, height, palette, frames, background=0):
    """frames: dicts of left, top, width, height, pixels (indexes, top row first) and
    optionally disposal, transparent, interlaced."""
    bits = max(1, (len(palette) - 1).bit_length())
    palette = palette + [(0, 0, 0)] * ((1 << bits) - len(palette))
    g = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80 | 0x70 | (bits - 1), background, 0)
    g += bytes(v for c in palette for v in c)
    g += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    for f in frames:
        w, h = f["width"], f["height"]
        t = f.get("transparent")
        g += bytes([0x21, 0xF9, 4, (f.get("disposal", 1) << 2) | (t is not None)]) + struct.pack("<H", 10)
        g += bytes([t or 0, 0])
        rows = [f["pixels"][y * w:(y + 1) * w] for y in range(h)]
        if f.get("interlaced"):
            order = list(range(0, h, 8)) + list(range(4, h, 8)) + list(range(2, h, 4)) + list(range(1, h, 2))
            rows = [rows[y] for y in order]
        g += b"\x2c" + struct.pack("<HHHHB", f["left"], f["top"], w, h, 0x40 if f.get("interlaced") else 0)
        g += lzw([p for r in rows for p in r], bits)
    return g + b";"


def write(folder):
    folder = Path(folder)
    # PIL's own optimisation: after a full first frame, each frame only the box that changed.
    for name, (w, h) in {"pil-optimize-1280x1024": (1280, 1024), "pil-optimize-1920x1080": (1920, 1080)}.items():
        frames = []
        for i in range(6):
            im = Image.new("RGB", (w, h), (0x30, 0x60, 0xA0))
            im.paste((0x20, 0x80, 0x40), (0, h - 100, w, h))
            im.paste((0xE0, 0x20, 0x20), (100 + 40 * i, 100, 161 + 40 * i, 161))
            im.paste((255, 255, 255), (110 + 40 * i, 110, 121 + 40 * i, 121))
            frames.append(im)
        frames[0].save(folder / (name + ".gif"), save_all=True, append_images=frames[1:], optimize=True,
                       duration=100, loop=0)
    pal = [(255, 255, 255), (0, 0, 0), (255, 0, 0), (0, 160, 0), (0, 0, 255), (255, 200, 0), (0, 200, 200),
           (200, 0, 200), (128, 128, 128), (90, 40, 10)]
    # A logo of 40 x 20 on a canvas of 1280 x 1024, alone; the canvas's first colour, black,
    # draws around it (background index 3 is green: PIL does not use it).
    logo = [1 + (x // 4 + y // 4) % 9 for y in range(20) for x in range(40)]
    open(folder / "plain-logo-on-canvas.gif", "wb").write(
        plain_gif(1280, 1024, pal, [dict(left=600, top=500, width=40, height=20, pixels=logo)], background=3)
        .replace(b"\x21\xf9", b"\x21\xfe", 1))  # no graphic control: a comment in its place
    # Sprites of 16 x 16 wandering a clear 1280 x 1024 screen, each cleared after it is shown.
    sprite = [0 if (x - 8) ** 2 + (y - 8) ** 2 > 49 else 2 + (x + y) % 4 for y in range(16) for x in range(16)]
    open(folder / "plain-sparse-1280x1024.gif", "wb").write(plain_gif(1280, 1024, pal, [
        dict(left=20 + 300 * i, top=40 + 230 * i, width=16, height=16, pixels=sprite, disposal=2, transparent=0)
        for i in range(4)]))
    # Interlaced frames of every height from 1 to 9, one over another on a 9 x 9 screen, each
    # row of its own colour.
    open(folder / "plain-interlaced-heights.gif", "wb").write(plain_gif(9, 9, pal, [
        dict(left=0, top=0, width=9, height=h, interlaced=True,
             pixels=[1 + (y + h) % 9 for y in range(h) for x in range(9)]) for h in range(1, 10)]))


def expect(folder):
    for path in sorted(Path(folder).glob("*.gif")):
        im = Image.open(path)
        crcs = []
        for frame in ImageSequence.Iterator(im):
            rgba = frame.convert("RGBA")
            white = Image.new("RGBA", rgba.size, (255, 255, 255, 255))
            white.alpha_composite(rgba)
            crcs.append("%08x" % zlib.crc32(white.convert("RGB").tobytes()))
        print(path.name, im.size[0], im.size[1], " ".join(crcs))


if __name__ == "__main__":
    {"write": write, "expect": expect}[sys.argv[1]](sys.argv[2])
