#!/usr/bin/python3
"""Writes the seed corpus of grid_binstream_fuzzer: grid streams built record by record,
good ones and hostile ones. Run from the repository root: fuzz/make_grid_binstream_seeds.py"""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus-grid-binstream")


def short(s):
    b = s.encode("ascii")
    return bytes([len(b)]) + b


def integer(v):
    if -128 <= v <= 127:
        return b"\x02" + struct.pack("<b", v)
    if -32768 <= v <= 32767:
        return b"\x03" + struct.pack("<h", v)
    return b"\x04" + struct.pack("<i", v)


def text(s):
    if all(ord(c) < 128 for c in s):
        b = s.encode("ascii")
        return (b"\x06" + bytes([len(b)]) if len(b) <= 255 else b"\x0c" + struct.pack("<i", len(b))) + b
    u16 = s.encode("utf-16-le")
    return b"\x12" + struct.pack("<i", len(u16) // 2) + u16


def ident(s):
    return b"\x07" + short(s)


def boolean(v):
    return b"\x09" if v else b"\x08"


def binary(b):
    return b"\x0a" + struct.pack("<i", len(b)) + b


def extended(v):
    # 1.5 and the like only: sign, exponent and a 64-bit mantissa with its integer bit.
    import math
    m, e = math.frexp(abs(v))
    return b"\x05" + struct.pack("<QH", int(m * 2 ** 64), (e - 1 + 16383) | (0x8000 if v < 0 else 0))


def record(cls, props):
    body = b"".join(short(name) + value for name, value in props)
    return b"TPF0" + short(cls) + b"\x00" + body + b"\x00\x00"


def header(cols, rows, widths, heights, full):
    props = [("ColCount", integer(cols)), ("RowCount", integer(rows))]
    if widths:
        props.append(("ColWidths", text(widths)))
    if heights:
        props.append(("RowHeights", text(heights)))
    props += [("FullGrid", boolean(full)), ("ID", integer(0))]
    return record("TGridPropIO", props)


def cell(col, row, s, has_prop=False):
    props = [("Col", integer(col)), ("Row", integer(row))]
    if s:
        props.append(("Cell", text(s)))
    props.append(("HasProp", boolean(has_prop)))
    return record("TGridCellIO", props)


def cell_prop(has_graphic, **extra):
    props = [("CellProperties.IsBaseCell", boolean(True)), ("CellProperties.CellSpanX", integer(-1)),
             ("CellProperties.CellSpanY", integer(-1)), ("CellProperties.Alignment", ident("taCenter")),
             ("CellProperties.BrushColor", ident("clRed")), ("CellProperties.FontName", text("굴림")),
             ("CellProperties.FontStyle", b"\x0b" + short("fsBold") + b"\x00")]
    props += [("CellProperties." + k, v) for k, v in extra.items()]
    props.append(("HasGraphic", boolean(has_graphic)))
    return record("TGridCellPropIO", props)


def graphic(kind, **extra):
    props = [("CellGraphic.CellType", ident(kind)), ("CellGraphic.CellCreated", boolean(True))]
    props += [("CellGraphic." + k, v) for k, v in extra.items()]
    return record("TGridGraphicIO", props)


def bmp(w, h):
    row = (w * 3 + 3) & ~3
    pixels = b"".join(bytes([0, 0, 255] * w) + b"\x00" * (row - w * 3) for _ in range(h))
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 54) + info + pixels


def strings(items):
    return record("TGridSLIO", [("Strings.Strings", b"\x01" + b"".join(text(i) if all(ord(c) < 128 for c in i)
                                 else b"\x14" + struct.pack("<i", len(i.encode())) + i.encode() for i in items) + b"\x00")])


full = header(3, 2, "64,64,64", "24,24", True)
seeds = {
    "full-grid": full + cell(0, 0, "A") + cell(1, 0, "성적") + cell(2, 1, "x" * 300),
    "partial": header(2, 2, "64,64", "24,24", False) + cell(2, 5, "x") + cell(1, 6, "y"),
    "wide-cell": full + cell(1, 1, "|\\\u2603한"),
    "properties": full + cell(1, 1, "p", True) + cell_prop(False, NodeLevel=integer(2)),
    "bitmap": full + cell(0, 1, "", True) + cell_prop(True) + graphic("ctBitmap")
    + record("TGridBMPIO", [("Bitmap.Data", binary(struct.pack("<I", len(bmp(2, 2))) + bmp(2, 2)))]),
    "picture": full + cell(0, 1, "", True) + cell_prop(True) + graphic("ctPicture")
    + record("TGridPicIO", [("Picture.Data", binary(short("TBitmap") + bmp(3, 1)))]),
    "radio": full + cell(2, 0, "", True) + cell_prop(True) + graphic("ctRadio", CellIndex=integer(1))
    + strings(["a", "나"]),
    "images": full + cell(2, 0, "", True) + cell_prop(True) + graphic("ctImages") + strings(["1,2,3"]),
    "value": full + cell(0, 0, "", True) + cell_prop(True) + graphic("ctValue", CellValue=extended(-1.5)),
    "node": header(2, 3, "64,64", "24,24,24", True) + cell(0, 1, "n", True) + cell_prop(True)
    + graphic("ctNode", CellIndex=integer(2)),
    "row-past-65535": header(1, 70000, "", "", False) + cell(0, 69999, "last"),
    # Hostile ones.
    "counts-without-lists": header(2000000000, 2000000000, "1", "1", True),
    "huge-binary": full + cell(0, 1, "", True) + cell_prop(True) + graphic("ctBitmap")
    + record("TGridBMPIO", [("Bitmap.Data", b"\x0a\xff\xff\xff\x7f")]),
    "huge-string": full + b"TPF0" + short("TGridCellIO") + b"\x00" + short("Cell") + b"\x0c\xff\xff\xff\x7f",
    "huge-bmp-dimensions": full + cell(0, 1, "", True) + cell_prop(True) + graphic("ctBitmap")
    + record("TGridBMPIO", [("Bitmap.Data", binary(struct.pack("<I", 54) + bmp(1, 1)[:18]
                                                        + struct.pack("<ii", 1 << 30, 1 << 30) + bmp(1, 1)[26:54]))]),
    "negative-cell": full + cell(-5, -5, "neg"),
    "truncated": (full + cell(1, 1, "cut"))[:-4],
    "unknown-class": full + record("TGridOtherIO", []),
    "children": full[:-1] + b"\x05",
    "trailing-byte": full + cell(0, 0, "t") + b"\x01",
}

os.makedirs(OUT, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
print(len(seeds), "seeds in", OUT)
