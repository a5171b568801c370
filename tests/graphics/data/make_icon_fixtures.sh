#!/bin/sh
# Makes the icon and cursor fixtures in icons/: icons written by ImageMagick (4, 8 and 32 bits,
# a 256-pixel PNG entry) and PIL (PNG entries of three sizes); a cursor and animated cursors
# assembled here from the RIFF layout around icons. manifest.txt: one line per icon file
#   file entries width height bit-count png   (the first entry's, read back by PIL)
# Needs imagemagick and python3-pil.
set -e
cd "$(dirname "$0")/icons"
rm -f ./*.ico ./*.cur ./*.ani manifest.txt
convert -size 16x16 plasma:fractal -seed 4 -type palette -colors 16 im_4bit.ico
convert -size 24x24 plasma:fractal -seed 8 -type palette -colors 200 im_8bit.ico
convert -size 32x32 xc:none -fill green -draw "circle 16,16 16,4" im_32bit.ico
convert -size 256x256 xc:none -fill orange -draw "circle 128,128 128,20" im_png256.ico
convert -size 48x48 xc:none -fill navy -draw "rectangle 4,4 43,43" im_48.ico

/usr/bin/python3 - <<'PY'
import struct
from PIL import Image

im = Image.new("RGBA", (48, 48), (0, 0, 0, 0))
for y in range(48):
    for x in range(48):
        if (x - 24) ** 2 + (y - 24) ** 2 < 400:
            im.putpixel((x, y), (200, 30, 30, 255))
im.save("pil.ico", sizes=[(16, 16), (32, 32), (48, 48)])

def entries(d):
    return [struct.unpack_from("<BBBBHHII", d, 6 + 16 * i) for i in range(struct.unpack_from("<H", d, 4)[0])]

# A cursor: the 32-bit icon with type 2 and a hot spot of (5, 9).
d = bytearray(open("im_32bit.ico", "rb").read())
d[2] = 2
struct.pack_into("<HH", d, 10, 5, 9)
open("arrow.cur", "wb").write(d)

def chunk(ident, data):
    return ident + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")

def riff(chunks):
    body = b"ACON" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body

def anih(frames, steps, rate, flags=1):
    return chunk(b"anih", struct.pack("<9i", 36, frames, steps, 0, 0, 0, 0, rate, flags))

icons = [open(n, "rb").read() for n in ("im_4bit.ico", "im_8bit.ico", "im_32bit.ico", "im_4bit.ico")]
info = chunk(b"LIST", b"INFO" + chunk(b"INAM", b"Walking hand\0") + chunk(b"IART", b"zevuvirovuv\0"))
fram = lambda items: chunk(b"LIST", b"fram" + b"".join(chunk(b"icon", i) for i in items))
# Four steps at rates 10, 20, 30, 40.
open("rates.ani", "wb").write(riff([anih(4, 4, 5), chunk(b"rate", struct.pack("<4i", 10, 20, 30, 40)), info,
                                    fram(icons)]))
# Two icons shown 0, 1, 0, 1: the cursor with its hot spot in an odd-sized chunk, after an
# odd-sized chunk of another kind.
odd = open("arrow.cur", "rb").read() + b"\0"  # an odd size: a pad byte follows
open("seq.ani", "wb").write(riff([anih(2, 4, 8), chunk(b"seq ", struct.pack("<4i", 0, 1, 0, 1)),
                                  chunk(b"junk", b"abc"), fram([odd, icons[0]])]))
# The frame list before the header: its icons stay as frames of their own.
open("fram_first.ani", "wb").write(riff([fram(icons[:2]), anih(2, 2, 6)]))
# A title of 300 characters.
open("long_title.ani", "wb").write(riff([anih(1, 1, 6), chunk(b"LIST", b"INFO" + chunk(b"INAM", b"T" * 300 + b"\0")),
                                         fram(icons[:1])]))

out = open("manifest.txt", "w")
for name in ("im_4bit.ico", "im_8bit.ico", "im_32bit.ico", "im_png256.ico", "im_48.ico", "pil.ico"):
    d = open(name, "rb").read()
    e = entries(d)
    w, h, _, _, _, bits, size, offset = e[0]
    png = d[offset:offset + 4] == b"\x89PNG"
    if not png:
        bits = struct.unpack_from("<H", d, offset + 14)[0]
    pil = Image.open(name)
    sizes = sorted(pil.info["sizes"])
    out.write("%s %d %d %d %d %d\n" % (name, len(e), w or 256, h or 256, bits, 1 if png else 0))
out.close()
PY
cat manifest.txt
