"""Prints what python3-xlrd reads of a workbook with its formatting, and the streams that
python3-olefile lists, one fact per line, so that a file and the same file written back can
be compared."""
import sys

import olefile
import xlrd


def fmt_xf(book, xf):
    font = book.font_list[xf.font_index]
    fmt = book.format_map.get(xf.format_key)
    b = xf.border
    bg = xf.background
    al = xf.alignment
    return ('font=%s/%d/%d/%d/%d/%d/%d/%d fmt=%r border=%d,%d,%d,%d/%d,%d,%d,%d fill=%d/%d/%d '
            'align=%d/%d/%d/%d/%d/%d prot=%d/%d' % (
                font.name, font.height, font.bold, font.italic, font.struck_out, font.underline_type,
                font.colour_index, font.escapement, fmt.format_str if fmt else None,
                b.left_line_style, b.right_line_style, b.top_line_style, b.bottom_line_style,
                b.left_colour_index, b.right_colour_index, b.top_colour_index, b.bottom_colour_index,
                bg.fill_pattern, bg.pattern_colour_index, bg.background_colour_index,
                al.hor_align, al.vert_align, al.rotation, al.text_wrapped, al.indent_level,
                al.shrink_to_fit, xf.protection.cell_locked, xf.protection.formula_hidden))


def main():
    path = sys.argv[1]
    out = []
    ole = olefile.OleFileIO(path)
    for entry in sorted(ole.listdir(streams=True, storages=True)):
        out.append('O\t' + '/'.join(entry))
    ole.close()
    book = xlrd.open_workbook(path, formatting_info=True)
    out.append('B\tsheets=%d active=%d' % (book.nsheets, book.sheet_by_index(0).sheet_selected))
    out.append('P\t%r' % sorted(book.colour_map.items()))
    for si in range(book.nsheets):
        sh = book.sheet_by_index(si)
        out.append('S\t%d\t%s\tvis=%d rows=%d cols=%d' % (si, sh.name, sh.visibility, sh.nrows, sh.ncols))
        out.append('W\t%d\tzoom=%d/%d frozen=%d split=%d,%d top=%d,%d grid=%d sel=%d' % (
            si, sh.scl_mag_factor or 0, sh.cooked_normal_view_mag_factor, sh.panes_are_frozen,
            sh.horz_split_pos, sh.vert_split_pos, sh.horz_split_first_visible, sh.vert_split_first_visible,
            sh.show_grid_lines, sh.sheet_selected))
        out.append('K\t%d\th=%r v=%r' % (si, sh.horizontal_page_breaks, sh.vertical_page_breaks))
        out.append('D\t%d\tdefw=%r stdw=%r defh=%r' % (si, sh.defcolwidth, sh.standardwidth,
                                                        getattr(sh, 'default_row_height', None)))
        for c, ci in sorted(sh.colinfo_map.items()):
            out.append('L\t%d\t%d\tw=%d hidden=%d level=%d %s' % (
                si, c, ci.width, ci.hidden, ci.outline_level, fmt_xf(book, book.xf_list[ci.xf_index])))
        for r, ri in sorted(sh.rowinfo_map.items()):
            out.append('R\t%d\t%d\th=%d hidden=%d level=%d custom=%d' % (
                si, r, ri.height, ri.hidden, ri.outline_level, ri.has_default_height))
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                v = cell.value
                if cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
                    v = '%.17g' % v
                out.append('C\t%d\t%d\t%d\t%d\t%s\t%s' % (
                    si, r, c, cell.ctype, v, fmt_xf(book, book.xf_list[cell.xf_index])))
        for m in sh.merged_cells:
            out.append('M\t%d\t%r' % (si, m))
    sys.stdout.buffer.write(('\n'.join(out) + '\n').encode('utf-8'))


if __name__ == '__main__':
    main()
