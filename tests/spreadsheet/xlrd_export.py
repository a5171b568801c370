"""Prints what python3-xlrd reads of an exported workbook (formatting info on), one fact per
line, for the export tests:

S<TAB>sheet<TAB>name                                   the sheets in order
C<TAB>sheet<TAB>row<TAB>col<TAB>type<TAB>value         a cell that is not empty or blank
M<TAB>sheet<TAB>first row<TAB>last row<TAB>first col<TAB>last col   a merged range (ends included)
X<TAB>sheet<TAB>row<TAB>col<TAB>rotation<TAB>wrap<TAB>bold<TAB>italic<TAB>fill<TAB>halign<TAB>borders
N<TAB>sheet<TAB>row<TAB>col<TAB>text                   a note (a line break as \\n)
O<TAB>sheet<TAB>row<TAB>level                          a row's outline level above 0
"""
import sys

import xlrd


def main():
    book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
    out = []
    for s, sheet in enumerate(book.sheets()):
        out.append('S\t%d\t%s' % (s, sheet.name))
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                v = cell.value
                if isinstance(v, float):
                    v = '%d' % v if v == int(v) else '%.15g' % v
                out.append('C\t%d\t%d\t%d\t%d\t%s' % (s, r, c, cell.ctype, str(v).replace('\n', '\\n')))
                xf = book.xf_list[cell.xf_index]
                font = book.font_list[xf.font_index]
                b = xf.border
                out.append('X\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d%d%d%d' % (
                    s, r, c, xf.alignment.rotation, xf.alignment.text_wrapped, int(font.weight >= 700), font.italic,
                    xf.background.fill_pattern, xf.alignment.hor_align, b.left_line_style,
                    b.top_line_style, b.right_line_style, b.bottom_line_style))
        for r1, r2, c1, c2 in sheet.merged_cells:
            out.append('M\t%d\t%d\t%d\t%d\t%d' % (s, r1, r2 - 1, c1, c2 - 1))
        for (r, c), note in sorted(sheet.cell_note_map.items()):
            out.append('N\t%d\t%d\t%d\t%s' % (s, r, c, note.text.replace('\n', '\\n')))
        for r, info in sorted(sheet.rowinfo_map.items()):
            if info.outline_level:
                out.append('O\t%d\t%d\t%d' % (s, r, info.outline_level))
    sys.stdout.write('\n'.join(out) + '\n')


main()
