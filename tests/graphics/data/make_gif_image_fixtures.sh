#!/bin/sh
# Makes the GIF image fixtures in gifimage/: animated GIFs written by ImageMagick, gifsicle -O2
# and PIL, and what PIL and ImageMagick read from them. manifest.txt has one line per frame:
#   file frame left top width height delay-ms disposal transparent-index interlaced
# (PIL's values, checked against identify's), and one per file:
#   file loop repeat-count comment
# The transparent index is PIL's for the frame read alone with its graphic control block.
# Each frame's indexes (.idx, top row first) and palette (.pal, 768 bytes) come from PIL reading
# the frame alone. Needs imagemagick, gifsicle and python3-pil.
set -e
cd "$(dirname "$0")/gifimage"
rm -f ./*.gif ./*.idx ./*.pal manifest.txt
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Delays 7, 20 and 150 hundredths, disposal none, background and previous, frames of their
# own sizes and offsets, looping for ever.
convert -size 40x30 gradient:yellow-navy "$tmp/a.png"
convert -size 16x12 xc:red -fill white -draw "rectangle 3,3 9,7" "$tmp/b.png"
convert -size 20x10 plasma:fractal -seed 3 -colors 8 "$tmp/c.png"
convert -dispose None -delay 7 "$tmp/a.png" -colors 32 \
        -dispose Background -delay 20 -page +5+7 "$tmp/b.png" \
        -dispose Previous -delay 150 -page +12+3 "$tmp/c.png" -loop 0 im_delays.gif
# Interlaced frames with their own colour tables.
convert -delay 10 -size 33x21 gradient:red-blue -size 33x21 gradient:green-yellow -colors 16 \
        -interlace GIF -loop 3 im_interlaced.gif
# A table whose transparent entry repeats an opaque colour (black at 0 and, transparent, at 3).
convert -size 6x4 xc:black -fill white -draw "point 1 1" -fill red -draw "point 2 1" -alpha set \
        -fill "rgba(0,0,0,0)" -draw "color 3,2 point" -draw "color 4,3 point" im_transparent_dup.gif
# A moving square optimised into small frames with transparency.
for i in 0 1 2 3; do
    convert -size 30x20 xc:skyblue -fill maroon -draw "rectangle $((i*5)),4 $((i*5+8)),12" "$tmp/m$i.png"
done
convert -delay 5 "$tmp/m0.png" "$tmp/m1.png" "$tmp/m2.png" "$tmp/m3.png" -layers Optimize -loop 0 im_optimized.gif
gifsicle -O2 im_delays.gif -o gifsicle_o2.gif

# PIL: a comment before the first image, looping, delays and a transparent index.
/usr/bin/python3 - <<'PY'
from PIL import Image
frames = []
for f in range(3):
    im = Image.new("P", (24, 18))
    im.putpalette([v for i in range(16) for v in (i * 16, 255 - i * 16, (i * 40) % 256)])
    im.putdata([(x + y * (f + 1)) % 16 for y in range(18) for x in range(24)])
    frames.append(im)
frames[0].save("pil_loop_comment.gif", save_all=True, append_images=frames[1:], loop=2,
               duration=[30, 120, 500], comment=b"made by PIL", transparency=5, disposal=2, optimize=False)
PY

# What PIL reads, each frame alone and in place; identify must agree.
/usr/bin/python3 - <<'PY'
import glob, io, struct, subprocess
from PIL import Image

def blocks(d, p):
    while True:
        n = d[p]; p += 1
        if n == 0:
            return p
        p += n

disposals = {"Undefined": 0, "None": 1, "Background": 2, "Previous": 3}
out = open("manifest.txt", "w")
for name in sorted(glob.glob("*.gif")):
    ident = subprocess.run(["identify", "-format", "%w %h %X %Y %T %D\n", name], capture_output=True,
                           text=True, check=True).stdout.split("\n")
    im = Image.open(name)
    loop = im.info.get("loop")
    comment = im.info.get("comment", b"").decode("latin-1").replace(" ", "_") or "-"
    out.write("%s file %d %d %s\n" % (name, 0 if loop is None else 1, 1 if loop is None else loop, comment))
    d = open(name, "rb").read()
    flags = d[10]
    gct = d[13:13 + 3 * (2 << (flags & 7))] if flags & 0x80 else b""
    p = 13 + len(gct)
    frame = 0
    gce = b""
    while d[p] != 0x3B:
        if d[p] == 0x21:
            if d[p + 1] == 0xF9:
                gce = d[p:p + 8]
            p = blocks(d, p + 2)
            continue
        fx, fy, fw, fh, ff = struct.unpack_from("<HHHHB", d, p + 1)
        desc = bytearray(d[p:p + 10]); p += 10
        table, bits = gct, (flags & 7) + 1
        if ff & 0x80:
            bits = (ff & 7) + 1
            table = d[p:p + 3 * (1 << bits)]; p += len(table)
        start = p
        p = blocks(d, p + 1)
        desc[1:5] = b"\0\0\0\0"
        desc[9] = ff & 0x40
        one = (b"GIF89a" + struct.pack("<HHB", fw, fh, 0x80 | (bits - 1)) + b"\0\0" + table
               + gce + bytes(desc) + d[start:p] + b";")
        gce = b""
        alone = Image.open(io.BytesIO(one))
        stem = "%s.f%d" % (name[:-4], frame)
        open(stem + ".idx", "wb").write(bytes(alone.getdata()))
        pal = alone.getpalette() or []
        open(stem + ".pal", "wb").write(bytes((pal + [0] * 768)[:768]))
        im.seek(frame)
        box = im.tile[0][1] if im.tile else (fx, fy, fx + fw, fy + fh)
        left, top, w, h = box[0], box[1], box[2] - box[0], box[3] - box[1]
        delay = im.info.get("duration", 0)
        disposal = getattr(im, "disposal_method", 0)
        # PIL turns later frames into RGB(A) in place: the frame alone keeps its index.
        trans = alone.info.get("transparency", -1)
        iw, ih, ix, iy, it, idisp = ident[frame].split()
        assert (int(iw), int(ih), int(ix), int(iy)) == (w, h, left, top), (name, frame, ident[frame], box)
        assert int(it) * 10 == delay, (name, frame, it, delay)
        assert disposals[idisp] == disposal, (name, frame, idisp, disposal)
        out.write("%s %d %d %d %d %d %d %d %d %d\n" % (name, frame, left, top, w, h, delay, disposal,
                                                        trans if isinstance(trans, int) else -1, 1 if ff & 0x40 else 0))
        frame += 1
out.close()
PY
cat manifest.txt
