"""Prints python3-xlrd's decompiled text of every FORMULA record of a workbook whose tokens
stand on their own (not a reference to a shared or array formula), one line per cell it can
decompile:

sheet<TAB>row<TAB>col<TAB>text          (0-based; the text without its leading "=")
"""
import struct
import sys

import olefile
import xlrd
from xlrd import formula


def main():
    path = sys.argv[1]
    book = xlrd.open_workbook(path, formatting_info=True)
    data = olefile.OleFileIO(path).openstream('Workbook').read()
    pos, sheet = 0, -1
    while pos + 4 <= len(data):
        rid, size = struct.unpack_from('<HH', data, pos)
        body = data[pos + 4:pos + 4 + size]
        pos += 4 + size
        if rid == 0x0809 and struct.unpack_from('<H', body, 2)[0] == 0x0010:
            sheet += 1
        elif rid == 0x0006:
            row, col = struct.unpack_from('<HH', body, 0)
            length = struct.unpack_from('<H', body, 20)[0]
            tokens = body[22:22 + length]
            if tokens[:1] == b'\x01':
                continue
            try:
                text = formula.decompile_formula(book, body[22:], length, formula.FMLA_TYPE_CELL, row, col)
            except TypeError:
                continue  # xlrd 1.2 fails on relative 3-D areas in cell formulas
            print('%d\t%d\t%d\t%s' % (sheet, row, col, text))


main()
