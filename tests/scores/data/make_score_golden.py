#!/usr/bin/python3
"""Writes one-class score files of the three kinds, byte by byte from their layouts, for the
score-file tests to compare with.  Run it from this folder:
/usr/bin/python3 make_score_golden.py"""
import struct

EXAM = [('BAN', 'N', 2, 0), ('BUN', 'N', 2, 0), ('GEK', 'N', 8, 4), ('JU', 'N', 8, 4),
        ('SIL', 'N', 8, 4), ('SPC', 'N', 8, 4), ('TSUM', 'N', 8, 4), ('EABS', 'N', 1, 0),
        ('SILABS', 'N', 1, 0), ('EIN', 'N', 8, 4), ('SILIN', 'N', 8, 4), ('HAPSAN', 'N', 8, 4),
        ('JERNIP', 'N', 8, 4), ('DAB', 'C', 50, 0)]

SEMESTER = [('BAN', 'N', 2, 0), ('BUN', 'N', 2, 0)]
for p in ('ONE', 'TWO', 'MAL'):
    SEMESTER += [(p + 'HAB', 'N', 8, 4), (p + 'JUM', 'N', 8, 4), ('PY' if p == 'MAL' else p + 'PY', 'N', 1, 0)]
for p in ('ONE', 'TWO', 'MAL'):
    SEMESTER += [(p + q, 'N', 3, 0) for q in ('GRD', 'DONG', 'MEM')]
for k in range(1, 13):
    SEMESTER += [(q + str(k), 'N', 3, 0) for q in ('GRD', 'DONG', 'MEM')]

PERFORMANCE = [('BAN', 'N', 2, 0), ('BUN', 'N', 2, 0), ('CHONG', 'N', 8, 4), ('AVER', 'N', 8, 4)]
PERFORMANCE += [('ITEM%d' % k, 'N', 8, 4) for k in range(1, 21)]
PERFORMANCE += [('ITEMNAME', 'C', 20, 0)]


def write(path, fields, classes, filler, ban_flag=False):
    reclen = 1 + sum(f[2] for f in fields)
    hdrlen = 32 + 32 * len(fields) + 1
    count = classes * 80
    out = bytearray(struct.pack('<B3BIHH20x', 0x03, 0x63, 0x03, 0x03, count, hdrlen, reclen))
    for i, (name, ftype, length, decimals) in enumerate(fields):
        flag = 1 if (ban_flag and i == 0) else 0
        out += struct.pack('<11scB3xBB14x', name.encode('ascii'), ftype.encode('ascii'), flag, length, decimals)
    out += b'\x0d'
    for i in range(count):
        out += b' ' + (b'%2d' % (i // 80 + 1)) + (b'%2d' % (i % 80 + 1)) + filler * (reclen - 5)
    # No end-of-file byte after the last record.
    with open(path, 'wb') as f:
        f.write(out)
    return hdrlen, reclen


print(write('exam_1class.dbf', EXAM, 1, b' '))
print(write('semester_1class.dbf', SEMESTER, 1, b'\x00'))
print(write('performance_1class.dbf', PERFORMANCE, 1, b'\x00', ban_flag=True))
