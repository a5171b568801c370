#!/usr/bin/python3
"""Reads a GIF with PIL, ImageMagick's identify and gifsicle --info; fails unless they agree.
Prints:  file LOOP REPEAT COMMENT FRAMES   (the comment before the first image, or else after the last)
         frame I LEFT TOP WIDTH HEIGHT DELAY_MS DISPOSAL TRANSPARENT
         rgba0 HEX   (frame 0 as PIL shows it, RGBA bytes)"""
import io, re, subprocess, sys
from PIL import Image

name = sys.argv[1]
im = Image.open(name)
frames = im.n_frames
loop = im.info.get("loop")
comment = im.info.get("comment", b"").decode("latin-1").replace(" ", "_") or "-"
first = im.convert("RGBA").tobytes().hex()
im = Image.open(name)

info = subprocess.run(["gifsicle", "--info", name], capture_output=True, text=True, check=True).stdout
g_loop = None
if "loop forever" in info:
    g_loop = 0
m = re.search(r"loop count (\d+)", info)
if m:
    g_loop = int(m.group(1))
assert g_loop == loop, ("loop", g_loop, loop)
# PIL reads comments before the first image only; gifsicle also tells the closing one.
if comment == "-":
    end = re.search(r"\n  end comment (.*)\n", info)
    if end:
        comment = end.group(1).replace(" ", "_")
images = re.split(r"\n  \+ image #\d+ ", info)[1:]
assert len(images) == frames, ("frames", len(images), frames)

ident = subprocess.run(["identify", "-format", "%w %h %X %Y %T %D\n", name], capture_output=True, text=True,
                       check=True).stdout.split("\n")
disposals = {"Undefined": 0, "None": 1, "Background": 2, "Previous": 3}
g_disposals = {"none": 1, "asis": 1, "background": 2, "previous": 3}

print("file %d %d %s %d" % (0 if loop is None else 1, 1 if loop is None else loop, comment, frames))
for i in range(frames):
    im.seek(i)
    box = im.tile[0][1]
    left, top, w, h = box[0], box[1], box[2] - box[0], box[3] - box[1]
    delay = im.info.get("duration", 0)
    disposal = getattr(im, "disposal_method", 0)
    iw, ih, ix, iy, it, idisp = ident[i].split()
    assert (int(iw), int(ih), int(ix), int(iy)) == (w, h, left, top), ("geometry", i, ident[i], box)
    assert int(it) * 10 == delay, ("delay", i, it, delay)
    assert disposals[idisp] == disposal, ("disposal", i, idisp, disposal)
    g = images[i]
    t = re.search(r"transparent (\d+)", g)
    trans = int(t.group(1)) if t else -1
    d = re.search(r"disposal (\w+)", g)
    assert (g_disposals[d.group(1)] if d else 0) == disposal, ("gifsicle disposal", i, g)
    dl = re.search(r"delay ([\d.]+)s", g)
    assert round(float(dl.group(1)) * 1000) if dl else 0 == delay, ("gifsicle delay", i, g)
    print("frame %d %d %d %d %d %d %d %d" % (i, left, top, w, h, delay, disposal, trans))
print("rgba0 " + first)
