#!/usr/bin/python3
"""Seeds of the skin bitmap fuzz target: byte 0 picks the reader (0 record, 1 PCX)."""
import os, struct

here = os.path.dirname(os.path.abspath(__file__))

def record(name, w, h, pixels):
    return struct.pack("<i", len(name)) + name + struct.pack("<ii", w, h) + pixels

def pcx(xmax, ymax, bpl, enc, data, version=5, palette=True):
    h = bytearray(128)
    h[0], h[1], h[2], h[3] = 10, version, enc, 8
    struct.pack_into("<HHHH", h, 4, 0, 0, xmax, ymax)
    h[65] = 1
    struct.pack_into("<H", h, 66, bpl)
    out = bytes(h) + bytes(data)
    if palette:
        out += b"\x0c" + bytes((i * 7 + c) & 0xFF for i in range(256) for c in range(3))
    return out

seeds = {
    "record-face": b"\x00" + record(b"Face", 3, 2, bytes(range(24))),
    "record-two": b"\x00" + record(b"A", 1, 1, b"\x7f\x00\x7f\x00") + record(b"", 0, 0, b""),
    "record-negative": b"\x00" + record(b"n", -2, 2, b"\x01" * 16),
    "record-short": b"\x00" + record(b"s", 2, 2, b"\x01" * 15),
    "pcx-rle": b"\x01" + pcx(2, 1, 4, 1, [0xC4, 5, 1, 2, 0xC2, 200]),
    "pcx-raw": b"\x01" + pcx(3, 2, 2, 0, [1, 2, 3, 4]),
    "pcx-v3": b"\x01" + pcx(1, 0, 2, 1, [0xC5], version=3, palette=False),
    "pcx-header-only": b"\x01" + pcx(0, 0, 1, 1, [], palette=False)[:100],
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
