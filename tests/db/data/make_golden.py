#!/usr/bin/python3
"""Writes the golden dBase III files of the database tests, byte by byte from the format
(header, 32-byte field descriptors, 0x0D, records with their deleted flag, 0x1A), without
using the code under test.  Run it from this folder: /usr/bin/python3 make_golden.py"""
import struct


def field_bytes(ftype, length, decimals, value):
    if value is None:
        return b' ' * length
    if ftype == 'C':
        raw = value.encode('cp949')
        # Cut at the width, never inside a double-byte character.
        out, i = b'', 0
        while i < len(raw):
            step = 2 if raw[i] >= 0x81 and i + 1 < len(raw) else 1
            if len(out) + step > length:
                break
            out += raw[i:i + step]
            i += step
        return out.ljust(length, b' ')
    if ftype == 'N':
        text = ('%*.*f' % (length, decimals, value)).encode('ascii')
        assert len(text) == length
        return text
    if ftype == 'D':
        return value.encode('ascii')
    if ftype == 'L':
        return b'T' if value else b'F'
    raise ValueError(ftype)


def write(path, fields, records, date, deleted=()):
    reclen = 1 + sum(f[2] for f in fields)
    hdrlen = 32 + 32 * len(fields) + 1
    out = bytearray()
    out += struct.pack('<B3BIHH20x', 0x03, date[0] - 1900, date[1], date[2], len(records), hdrlen, reclen)
    for name, ftype, length, decimals in fields:
        out += struct.pack('<11sc4xBB14x', name.encode('ascii'), ftype.encode('ascii'), length, decimals)
    out += b'\x0d'
    for i, rec in enumerate(records):
        out += b'*' if i in deleted else b' '
        for (name, ftype, length, decimals), value in zip(fields, rec):
            out += field_bytes(ftype, length, decimals, value)
    out += b'\x1a'
    with open(path, 'wb') as f:
        f.write(out)


TYPES = [('NAME', 'C', 10, 0), ('HNAME', 'C', 5, 0), ('NUM', 'N', 5, 0), ('AMT', 'N', 8, 2),
         ('DAY', 'D', 8, 0), ('FLAG', 'L', 1, 0)]
RECORDS = [
    ['홍길동', '가나다', 12, 3.5, '20100302', True],
    ['abc', '', -7, -0.25, None, False],
    [None, None, None, None, None, None],
]
write('golden_types.dbf', TYPES, RECORDS, (2010, 3, 2))

write('golden_empty.dbf', [('ID', 'N', 3, 0), ('TXT', 'C', 4, 0)], [], (2010, 3, 2))

# golden_types.dbf after: record 2 NUM := 42, record 1 AMT := 100, a record appended and
# record 3 deleted, on 2011-04-05.
EDITED = [
    ['홍길동', '가나다', 12, 100, '20100302', True],
    ['abc', '', 42, -0.25, None, False],
    [None, None, None, None, None, None],
    ['새 학생', '마바사', 1, 0, '20110405', True],
]
write('golden_edited.dbf', TYPES, EDITED, (2011, 4, 5), deleted={2})
