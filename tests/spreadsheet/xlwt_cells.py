"""Writes a workbook with python3-xlwt for the number-format tests: one sheet whose column A
holds, row by row, each line's number under its number format.

Usage: xlwt_cells.py cases.txt out.xls, where each line of cases.txt is format<TAB>number.
"""
import sys

import xlwt


def main():
    book = xlwt.Workbook()
    sheet = book.add_sheet('Cells')
    with open(sys.argv[1], encoding='utf-8') as f:
        for row, line in enumerate(f.read().splitlines()):
            fmt, value = line.split('\t')
            sheet.write(row, 0, float(value), xlwt.easyxf(num_format_str=fmt))
    book.save(sys.argv[2])


if __name__ == '__main__':
    main()
