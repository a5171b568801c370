"""Prints the date system python3-xlrd finds in a workbook and the calendar day and time of
each cell it reads as a date, for the date-system tests:

M<TAB>datemode                                   0 for the 1900 system, 1 for 1904
D<TAB>sheet<TAB>row<TAB>col<TAB>YYYY-MM-DD HH:MM:SS   a date cell, in the file's own system
"""
import sys

import xlrd
from xlrd.xldate import xldate_as_datetime


def main():
    book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
    out = ['M\t%d' % book.datemode]
    for s, sheet in enumerate(book.sheets()):
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_DATE:
                    when = xldate_as_datetime(cell.value, book.datemode)
                    out.append('D\t%d\t%d\t%d\t%s' % (s, r, c, when.strftime('%Y-%m-%d %H:%M:%S')))
    sys.stdout.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
