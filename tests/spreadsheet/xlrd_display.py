"""Prints what python3-xlrd reads of one sheet of a workbook (formatting info on), with each
cell as the workbook displays it, for the grid-import tests to compare with the grid.

D<TAB>rows<TAB>columns                    the sheet's extent
C<TAB>row<TAB>col<TAB>text                a cell that shows text (a line break as \n)
M<TAB>first row<TAB>last row<TAB>first col<TAB>last col   a merged range (last ones included)

Only the number formats the fixtures use are rendered; any other stops the script.
"""
import datetime
import sys

import xlrd


def shown(book, cell, xf_index):
    t = cell.ctype
    if t in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
        return ''
    if t == xlrd.XL_CELL_TEXT:
        return cell.value.replace('\n', '\\n')
    if t == xlrd.XL_CELL_BOOLEAN:
        return 'TRUE' if cell.value else 'FALSE'
    if t == xlrd.XL_CELL_ERROR:
        return xlrd.error_text_from_code[cell.value]
    fmt = book.format_map[book.xf_list[xf_index].format_key].format_str.replace('\\', '')
    v = cell.value
    if t == xlrd.XL_CELL_DATE and fmt == 'yyyy-mm-dd':
        return xlrd.xldate_as_datetime(v, book.datemode).strftime('%Y-%m-%d')
    if fmt == 'General':
        return '%d' % v if v == int(v) else '%.15g' % v
    if fmt == '0.00':
        return '%.2f' % v
    if fmt == '#,##0':
        return '{:,.0f}'.format(v)
    if fmt == '0%':
        return '%.0f%%' % (v * 100)
    sys.exit('format not rendered here: %r' % fmt)


def main():
    book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
    sh = book.sheet_by_index(int(sys.argv[2]))
    out = ['D\t%d\t%d' % (sh.nrows, sh.ncols)]
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            text = shown(book, sh.cell(r, c), sh.cell_xf_index(r, c))
            if text:
                out.append('C\t%d\t%d\t%s' % (r, c, text))
    for r1, r2, c1, c2 in sorted(sh.merged_cells):
        out.append('M\t%d\t%d\t%d\t%d' % (r1, r2 - 1, c1, c2 - 1))
    sys.stdout.write('\n'.join(out) + '\n')


main()
