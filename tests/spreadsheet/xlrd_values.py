"""Prints what python3-xlrd reads of a workbook, one fact per line: sheet names
(S<TAB>index<TAB>name), cell values (V<TAB>sheet<TAB>row<TAB>col<TAB>value; numbers as %.17g,
errors as their text), formatting runs of text cells (R<TAB>sheet<TAB>row<TAB>col<TAB>runs) and
the areas of defined names (N<TAB>name<TAB>scope<TAB>sheet,first row,row after,first col,col
after)."""
import sys

import xlrd


def main():
    book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
    out = []
    for si in range(book.nsheets):
        sh = book.sheet_by_index(si)
        out.append('S\t%d\t%s' % (si, sh.name))
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                v = cell.value
                if cell.ctype == xlrd.XL_CELL_NUMBER:
                    v = '%.17g' % v
                elif cell.ctype == xlrd.XL_CELL_ERROR:
                    v = xlrd.error_text_from_code.get(v, '?')
                out.append('V\t%d\t%d\t%d\t%s' % (si, r, c, v))
        for (r, c), runs in sorted(sh.rich_text_runlist_map.items()):
            out.append('R\t%d\t%d\t%d\t%r' % (si, r, c, runs))
    for n in book.name_obj_list:
        areas = []
        if n.result is not None and n.result.kind == xlrd.oREF:
            areas = [','.join(str(x) for x in (ref.shtxlo,) + tuple(ref.coords[2:])) for ref in n.result.value]
        out.append('N\t%s\t%d\t%s' % (n.name, n.scope, ' '.join(areas)))
    sys.stdout.buffer.write(('\n'.join(out) + '\n').encode('utf-8'))


if __name__ == '__main__':
    main()
