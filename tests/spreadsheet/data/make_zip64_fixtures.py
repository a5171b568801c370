#!/usr/bin/python3
# The zip64 workbooks of the reader's tests: a small workbook written by openpyxl
# (zip64_plain.xlsx), then the same entries written again by python's zipfile with zip64
# local headers and zip64 fields in the central directory (zip64_entries.xlsx), and that
# file with a zip64 end record and its locator too (zip64_end.xlsx), as writers of large
# archives leave them.
import datetime
import struct
import zipfile

import openpyxl

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "성적"
ws.append(["번호", "이름", "국어"])
ws.append([1, "김가람", 95.5])
ws.append([2, "이나래", True])
ws["D2"] = datetime.date(2024, 3, 2)
wb.save("zip64_plain.xlsx")

with zipfile.ZipFile("zip64_plain.xlsx") as src, zipfile.ZipFile("zip64_local.tmp", "w", zipfile.ZIP_DEFLATED) as dst:
    for info in src.infolist():
        with dst.open(info.filename, "w", force_zip64=True) as out:
            out.write(src.read(info.filename))


def zip64_directory(data, end_record):
    """The central directory rewritten with every size and offset in a zip64 extra field."""
    eocd = data.rfind(b"PK\x05\x06")
    count, dir_size, dir_offset = struct.unpack("<HII", data[eocd + 10:eocd + 20])
    at, entries = dir_offset, []
    for _ in range(count):
        head = bytearray(data[at:at + 46])
        name_len, extra_len, comment_len = struct.unpack("<HHH", head[28:34])
        packed, size = struct.unpack("<II", head[20:28])
        offset = struct.unpack("<I", head[42:46])[0]
        name = data[at + 46:at + 46 + name_len]
        extra = struct.pack("<HHQQQ", 1, 24, size, packed, offset)
        head[20:28] = struct.pack("<II", 0xFFFFFFFF, 0xFFFFFFFF)
        head[42:46] = struct.pack("<I", 0xFFFFFFFF)
        head[30:32] = struct.pack("<H", len(extra))
        head[32:34] = struct.pack("<H", 0)
        entries.append(bytes(head) + name + extra)
        at += 46 + name_len + extra_len + comment_len
    directory = b"".join(entries)
    out = data[:dir_offset] + directory
    if end_record:
        end64_at = len(out)
        out += struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count, len(directory), dir_offset)
        out += struct.pack("<IIQI", 0x07064B50, 0, end64_at, 1)
        out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
    else:
        out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, len(directory), dir_offset, 0)
    return out


local = open("zip64_local.tmp", "rb").read()
open("zip64_entries.xlsx", "wb").write(zip64_directory(local, False))
open("zip64_end.xlsx", "wb").write(zip64_directory(local, True))
import os
os.remove("zip64_local.tmp")
for name in ("zip64_entries.xlsx", "zip64_end.xlsx"):
    with zipfile.ZipFile(name) as z:
        assert z.testzip() is None
        assert z.read("xl/worksheets/sheet1.xml") == zipfile.ZipFile("zip64_plain.xlsx").read("xl/worksheets/sheet1.xml")
