"""Prints what python3-xlrd reads of a workbook, one line per fact, for the record-layer
tests to compare with their own reading.

S<TAB>sheet<TAB>name                      a sheet, by index
C<TAB>sheet<TAB>row<TAB>col<TAB>kind<TAB>value
    kind T text, N number ('%.17g'), B boolean (0/1), E error text, K blank
M<TAB>sheet<TAB>first row<TAB>last row<TAB>first col<TAB>last col   a merged range
R<TAB>sheet<TAB>row<TAB>col<TAB>first char:font ...   a text's formatting runs (--runs)
N<TAB>name<TAB>scope<TAB>sheet,first row,row after,first col,col after ...   a defined name's
    areas (--names)
W<TAB>sheet<TAB>col<TAB>width<TAB>hidden   a column's width in 1/256 of a character (--widths)
"""
import sys

import xlrd


def main():
    # --plain: without formatting (for hand-made workbooks that carry no XF records).
    plain = '--plain' in sys.argv[2:]
    runs = '--runs' in sys.argv[2:]
    names = '--names' in sys.argv[2:]
    widths = '--widths' in sys.argv[2:]
    book = xlrd.open_workbook(sys.argv[1], formatting_info=not plain or runs)
    out = []
    for si in range(book.nsheets):
        sh = book.sheet_by_index(si)
        out.append('S\t%d\t%s' % (si, sh.name))
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                t = cell.ctype
                if t == xlrd.XL_CELL_EMPTY:
                    continue
                if t == xlrd.XL_CELL_TEXT:
                    v = ('T', cell.value)
                elif t in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
                    v = ('N', '%.17g' % cell.value)
                elif t == xlrd.XL_CELL_BOOLEAN:
                    v = ('B', '%d' % cell.value)
                elif t == xlrd.XL_CELL_ERROR:
                    v = ('E', xlrd.error_text_from_code[cell.value])
                else:
                    v = ('K', '')
                out.append('C\t%d\t%d\t%d\t%s\t%s' % (si, r, c, v[0], v[1]))
        if runs:
            for (r, c), runlist in sorted(sh.rich_text_runlist_map.items()):
                out.append('R\t%d\t%d\t%d\t%s' % (si, r, c, ' '.join('%d:%d' % run for run in runlist)))
        if widths:
            for c, info in sorted(sh.colinfo_map.items()):
                out.append('W\t%d\t%d\t%d\t%d' % (si, c, info.width, info.hidden))
        for (rlo, rhi, clo, chi) in ([] if plain else sh.merged_cells):
            out.append('M\t%d\t%d\t%d\t%d\t%d' % (si, rlo, rhi - 1, clo, chi - 1))
    if names:
        for n in book.name_obj_list:
            areas = []
            if n.result is not None and n.result.kind == xlrd.oREF:
                areas = [','.join(str(x) for x in (ref.shtxlo,) + tuple(ref.coords[2:])) for ref in n.result.value]
            out.append('N\t%s\t%d\t%s' % (n.name, n.scope, ' '.join(areas)))
    sys.stdout.buffer.write(('\n'.join(out) + '\n').encode('utf-8'))


if __name__ == '__main__':
    main()
