#!/bin/sh
# Makes the GIF interoperability fixtures in gif/: GIF files written by ImageMagick,
# gifsicle -O2 and PIL, each frame's raster data cut out (.lzw) with PIL's indexes for it
# (.idx, top row first) and a line in gif/manifest.txt (file width height interlaced
# colour-bits minimum-code-size). Needs imagemagick, gifsicle and python3-pil.
set -e
cd "$(dirname "$0")/gif"
rm -f ./*.gif ./*.lzw ./*.idx manifest.txt
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# ImageMagick: an interlaced plasma, two frames with their own colour tables, 8-bit noise.
convert -size 40x30 -seed 5 plasma:fractal -colors 64 -interlace GIF im_interlaced.gif
convert -size 24x16 gradient:red-blue -size 24x16 gradient:green-yellow -colors 32 im_local.gif
convert -size 64x48 -seed 9 xc: +noise Random -colors 256 im_noise.gif

# PIL: a four-colour picture, which PIL stores with minimum code size 8 over a small table;
# a 40 x 30 frame of 256 colours, then two using four indexes of that table, optimised by
# gifsicle -O2, which gives those two a minimum code size below the table's bits.
/usr/bin/python3 - "$tmp" <<'PY'
import sys
from PIL import Image
tmp = sys.argv[1]
im = Image.new("P", (37, 11))
im.putpalette([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255])
im.putdata([(x * 7 + y * 3) % 4 for y in range(11) for x in range(37)])
im.save("pil_small.gif", optimize=True)
pal = [v for i in range(256) for v in (i, 255 - i, (i * 37) % 256)]
frames = []
noise = Image.new("P", (40, 30))
noise.putpalette(pal)
noise.putdata([(x * 131 + y * 71 + x * y * 13) % 256 for y in range(30) for x in range(40)])
frames.append(noise)
for f in range(2):
    fr = Image.new("P", (40, 30))
    fr.putpalette(pal)
    fr.putdata([((x // (3 + f)) + (y // 2) * (1 + f) + x * y) % 4 for y in range(30) for x in range(40)])
    frames.append(fr)
frames[0].save(tmp + "/three.gif", save_all=True, append_images=frames[1:], optimize=False)
PY
gifsicle -O2 "$tmp/three.gif" -o gifsicle_o2.gif

# Cuts every frame out and lets PIL decode it alone, in a one-frame GIF with its table.
/usr/bin/python3 - <<'PY'
import glob, io, struct
from PIL import Image

def blocks(d, p):
    while True:
        n = d[p]; p += 1
        if n == 0:
            return p
        p += n

out = open("manifest.txt", "w")
for name in sorted(glob.glob("*.gif")):
    d = open(name, "rb").read()
    w, h, flags = struct.unpack_from("<HHB", d, 6)
    p = 13
    gct = d[p:p + 3 * (2 << (flags & 7))] if flags & 0x80 else b""
    gbits = (flags & 7) + 1
    p += len(gct)
    frame = 0
    local_seen = False
    while d[p] != 0x3B:
        if d[p] == 0x21:
            p = blocks(d, p + 2)
            continue
        assert d[p] == 0x2C
        fx, fy, fw, fh, ff = struct.unpack_from("<HHHHB", d, p + 1)
        desc = bytearray(d[p:p + 10]); p += 10
        table, bits = gct, gbits
        if ff & 0x80:
            bits = (ff & 7) + 1
            table = d[p:p + 3 * (1 << bits)]; p += len(table)
            local_seen = True
        start = p
        p = blocks(d, p + 1)
        raster = d[start:p]
        stem = "%s.f%d" % (name[:-4], frame)
        open(stem + ".lzw", "wb").write(raster)
        desc[1:5] = b"\0\0\0\0"
        desc[9] = ff & 0x40
        one = (b"GIF89a" + struct.pack("<HHB", fw, fh, 0x80 | (bits - 1)) + b"\0\0" + table
               + bytes(desc) + raster + b";")
        im = Image.open(io.BytesIO(one))
        assert im.mode in ("P", "L"), im.mode
        open(stem + ".idx", "wb").write(bytes(im.getdata()))
        out.write("%s %d %d %d %d %d\n" % (stem, fw, fh, 1 if ff & 0x40 else 0, bits, raster[0]))
        frame += 1
    if name == "im_local.gif":
        assert local_seen, "ImageMagick wrote no local colour table"
out.close()
PY
cat manifest.txt
