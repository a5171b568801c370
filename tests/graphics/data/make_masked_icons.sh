#!/bin/sh
# Makes the 24-bit icon and cursor fixtures in icons/: their colours carry no alpha, so what is
# clear shows only in the AND mask that follows the colour bits. Written here byte by byte
# (no tool writes 24-bit entries), then read back by ImageMagick, whose RGBA pixels are kept
# beside each file (NAME.rgba, rows top down) once PIL has read the same.
#   mask24.ico   one 32 x 32 entry, a disc with a notch, clear corners
#   mask24.cur   the same at 27 x 27 (rows padded), type 2, hot spot (3, 20)
#   mask24.ani   two 24-bit steps (the two files above) and the 32-bit icon of im_32bit.ico
# Needs imagemagick and python3-pil.
set -e
cd "$(dirname "$0")/icons"
/usr/bin/python3 - <<'PY'
import struct

def opaque(x, y, n):
    c = (n - 1) / 2
    inside = (x - c) ** 2 + (y - c) ** 2 < (n / 2 - 2) ** 2
    notch = n // 4 <= x < n // 4 + 6 and n // 6 <= y < n // 6 + 5  # upper left: a flip shows
    return inside and not notch

def colour(x, y):
    return (40 + 6 * x, 200 - 5 * y, 90 + 3 * (x ^ y) % 120)  # red, green, blue

def entry_image(n):
    row = (3 * n + 3) // 4 * 4
    mrow = (n + 31) // 32 * 4
    bits = bytearray(row * n)
    mask = bytearray(mrow * n)
    for y in range(n):
        r = n - 1 - y  # bottom-up
        for x in range(n):
            if opaque(x, y, n):
                red, green, blue = colour(x, y)
                bits[r * row + 3 * x:r * row + 3 * x + 3] = bytes((blue, green, red))
            else:
                mask[r * mrow + x // 8] |= 0x80 >> (x % 8)
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 24, 0, len(bits) + len(mask), 0, 0, 0, 0)
    return header + bytes(bits) + bytes(mask)

def icon_file(n, kind, hot=(0, 0)):
    image = entry_image(n)
    planes, bits = (1, 24) if kind == 1 else hot
    return struct.pack("<HHH", 0, kind, 1) + struct.pack("<BBBBHHII", n, n, 0, 0, planes, bits, len(image), 22) + image

open("mask24.ico", "wb").write(icon_file(32, 1))
open("mask24.cur", "wb").write(icon_file(27, 2, (3, 20)))

def chunk(ident, data):
    return ident + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")

icons = [open(n, "rb").read() for n in ("mask24.ico", "mask24.cur", "im_32bit.ico")]
body = b"ACON" + chunk(b"anih", struct.pack("<9i", 36, 3, 3, 0, 0, 0, 0, 6, 1)) + \
       chunk(b"LIST", b"fram" + b"".join(chunk(b"icon", i) for i in icons))
open("mask24.ani", "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
PY
for f in mask24.ico mask24.cur; do
  /usr/bin/convert "$f[0]" -depth 8 "rgba:$f.rgba"
done
/usr/bin/python3 - <<'PY'
import io
from PIL import Image
for name in ("mask24.ico", "mask24.cur"):
    # PIL reads a cursor's picture without its mask, so the cursor is given to it as an icon.
    data = bytearray(open(name, "rb").read())
    data[2] = 1
    pil = Image.open(io.BytesIO(bytes(data))).convert("RGBA")
    im = open(name + ".rgba", "rb").read()
    pixels = list(zip(*[iter(im)] * 4))
    assert len(pixels) == pil.width * pil.height, name
    for i, (p, q) in enumerate(zip(pixels, pil.getdata())):
        # Both see the same clear pixels and the same colours where the icon is opaque.
        assert (p[3] == 0) == (q[3] == 0) and (p[3] == 0 or p[:3] == q[:3]), (name, i % pil.width, i // pil.width, p, q)
    print(name, pil.size, sum(1 for p in pixels if p[3] == 0), "clear")
PY
