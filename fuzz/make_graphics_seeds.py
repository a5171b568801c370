#!/usr/bin/python3
"""Seeds of the GIF, animated cursor, icon list and real-size icon fuzz targets: the peer files
of the tests and hostile cases built here (sizes and counts past the bytes there)."""
import glob, os, shutil, struct

here = os.path.dirname(os.path.abspath(__file__))
data = os.path.join(here, "..", "tests", "graphics", "data")

def put(folder, name, b):
    os.makedirs(os.path.join(here, folder), exist_ok=True)
    open(os.path.join(here, folder, name), "wb").write(b)

for f in glob.glob(os.path.join(data, "gifimage", "*.gif")) + glob.glob(os.path.join(data, "gif", "*.gif")):
    put("corpus-gif", "peer-" + os.path.basename(f), open(f, "rb").read())

def gif(w, h, body, gct=b"\x00\x00\x00\xff\x00\x00"):
    return b"GIF89a" + struct.pack("<HHBBB", w, h, 0x80 if gct else 0, 0, 0) + gct + body + b";"

raster = b"\x02\x02\x44\x01\x00"  # 2-bit codes: clear, 0, end
img = lambda l, t, w, h: b"\x2c" + struct.pack("<HHHHB", l, t, w, h, 0) + raster
put("corpus-gif", "huge-frame", gif(65535, 65535, img(0, 0, 65535, 65535)))
put("corpus-gif", "width-zero", gif(3, 2, img(0, 0, 0, 2)))
put("corpus-gif", "offset-past-screen", gif(2, 2, img(65535, 65535, 2, 2)))
put("corpus-gif", "sub-block-past-end", gif(2, 2, b"\x2c" + struct.pack("<HHHHB", 0, 0, 2, 2, 0) + b"\x02\xff\x01"))
put("corpus-gif", "loop-and-comments", gif(2, 1, b"\x21\xff\x0bNETSCAPE2.0\x03\x01\xff\xff\x00" +
                                             b"\x21\xfe\x03abc\x00" + img(0, 0, 2, 1) + b"\x21\xfe\x01z\x00"))
put("corpus-gif", "no-table", gif(2, 1, img(0, 0, 2, 1), gct=b""))
put("corpus-gif", "plain-text", gif(2, 1, b"\x21\xf9\x04\x01\x07\x00\x05\x00\x21\x01\x0c" + b"\0" * 12 +
                                    b"\x02hi\x00" + img(0, 0, 2, 1)))
put("corpus-gif", "transparent-past-table", gif(2, 1, b"\x21\xf9\x04\x01\xff\xff\x09\x00" + img(0, 0, 2, 1)))

def chunk(ident, b):
    return ident + struct.pack("<I", len(b)) + b + (b"\0" if len(b) % 2 else b"")

def riff(b):
    return b"RIFF" + struct.pack("<I", len(b) + 4) + b"ACON" + b

icon = open(os.path.join(data, "icons", "im_4bit.ico"), "rb").read()
anih = lambda frames, steps, rate: chunk(b"anih", struct.pack("<9i", 36, frames, steps, 0, 0, 0, 0, rate, 1))
for f in glob.glob(os.path.join(data, "icons", "*.ani")):
    put("corpus-ani", "peer-" + os.path.basename(f), open(f, "rb").read())
put("corpus-ani", "steps-past-file", riff(anih(1, 0x7fffffff, -7) + chunk(b"LIST", b"fram" + chunk(b"icon", icon))))
put("corpus-ani", "huge-chunk", riff(anih(1, 1, 6)) + b"LIST" + struct.pack("<I", 0xfffffff0) + b"fram")
put("corpus-ani", "truncated-icon", riff(anih(2, 2, 6) + chunk(b"LIST", b"fram" + chunk(b"icon", icon)))[:-30])
put("corpus-ani", "seq-many", riff(anih(1, 5000, 6) + chunk(b"seq ", b"\0" * 20000) +
                                   chunk(b"LIST", b"fram" + chunk(b"icon", icon))))
put("corpus-ani", "icon-directory-past-chunk", riff(anih(1, 1, 6) + chunk(b"LIST", b"fram" + chunk(
    b"icon", b"\0\0\x02\0\xff\xff" + b"\x10" * 16))))

le = lambda v: struct.pack("<i", v)
put("corpus-iconlist", "icon-empty-icon", le(3) + le(len(icon)) + icon + le(0) + le(len(icon)) + icon)
put("corpus-iconlist", "huge-count", le(0x7fffffff) + le(0))
put("corpus-iconlist", "length-past-end", le(1) + le(0x7ffffff0) + icon)
put("corpus-iconlist", "negative-length", le(2) + le(-5) + le(len(icon)) + icon)

for f in glob.glob(os.path.join(data, "icons", "*.ico")) + glob.glob(os.path.join(data, "icons", "*.cur")):
    put("corpus-realsizeicon", "peer-" + os.path.basename(f), open(f, "rb").read())
bad = bytearray(icon)
struct.pack_into("<I", bad, 18, 0x7ffffff0)
put("corpus-realsizeicon", "offset-past-end", bytes(bad))
bad = bytearray(icon)
struct.pack_into("<H", bad, 4, 0xffff)
put("corpus-realsizeicon", "count-past-end", bytes(bad))
