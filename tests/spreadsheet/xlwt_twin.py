"""Writes two workbooks with python3-xlwt into a folder: base.xls with the input values only,
and twin.xls with the same values and the formulas of a list, so that LibreOffice can show
what those formulas give when another program writes them.

usage: xlwt_twin.py FORMULAS OUTDIR     (FORMULAS: row<TAB>col<TAB>text per line, text
                                          without its leading "=", UTF-8; 0-based places)
"""
import sys

import xlwt


def build(path, formulas):
    wb = xlwt.Workbook(encoding='utf-8')
    data = wb.add_sheet('Data')
    other = wb.add_sheet('Other')
    for r in range(6):
        data.write(r, 0, r + 1)
        data.write(r, 1, (r + 1) * 10)
        other.write(r, 0, (r + 1) * 100)
    data.write(6, 0, 'text')
    for row, col, text in formulas:
        data.write(row, col, xlwt.Formula(text))
    wb.save(path)


def main():
    formulas = []
    with open(sys.argv[1], encoding='utf-8') as f:
        for line in f.read().splitlines():
            row, col, text = line.split('\t', 2)
            formulas.append((int(row), int(col), text))
    build(sys.argv[2] + '/base.xls', [])
    build(sys.argv[2] + '/twin.xls', formulas)


main()
