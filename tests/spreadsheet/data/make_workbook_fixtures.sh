#!/bin/sh
# Makes the workbook-model fixtures: one with python3-xlwt (formats, fonts, borders, fills,
# sizes, hidden rows, columns and sheets, merges, page breaks, panes, zoom, formulas) and one
# with LibreOffice from a flat ODS file. Run from anywhere; writes beside this script.
set -e
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

/usr/bin/python3 - "$here" <<'PY'
import sys, datetime, xlwt
out = sys.argv[1]

wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('서식')
styles = [
    xlwt.easyxf('font: name 굴림, height 280, bold on, italic on, colour red'),
    xlwt.easyxf('font: underline single, struck_out on; align: horiz center, vert top, wrap on'),
    xlwt.easyxf('borders: left thin, right medium, top dashed, bottom double, '
                'left_colour blue, right_colour green, top_colour red, bottom_colour gray25'),
    xlwt.easyxf('pattern: pattern solid, fore_colour light_yellow; font: colour dark_blue'),
    xlwt.easyxf('pattern: pattern fine_dots, fore_colour red, back_colour white'),
    xlwt.easyxf('align: rotation 45, indent 2, shrink_to_fit on; protection: cell_locked false, formula_hidden true'),
    xlwt.easyxf(num_format_str='#,##0.000'),
    xlwt.easyxf(num_format_str='yyyy-mm-dd'),
    xlwt.easyxf(num_format_str='0.0%'),
    xlwt.easyxf(num_format_str='"점수 "0'),
    xlwt.easyxf('font: escapement superscript, height 160'),
]
for i, st in enumerate(styles):
    ws.write(i, 0, '스타일 %d' % i, st)
    ws.write(i, 1, 1234.5678 * (i + 1), st)
ws.write(11, 1, datetime.date(2026, 3, 2), styles[7])
ws.write(12, 0, xlwt.Formula('SUM(B1:B11)'))
ws.write(12, 1, xlwt.Formula('"합계 "&A1'))
ws.write(12, 2, xlwt.Formula('B1>1'))
ws.col(0).width = 6000
ws.col(1).width = 4000
ws.col(3).hidden = True
ws.col(5).width = 300
ws.row(2).height_mismatch = True
ws.row(2).height = 600
ws.row(4).hidden = True
ws.row(6).level = 1
ws.write_merge(14, 16, 0, 2, '병합')
ws.write_merge(18, 18, 3, 7, 'merge wide')
ws.horz_page_breaks = [(10, 0, 255), (20, 0, 255)]
ws.vert_page_breaks = [(2, 0, 65535)]
ws.panes_frozen = True
ws.horz_split_pos = 1
ws.vert_split_pos = 1
ws.set_normal_magn(100)
ws.normal_magn = 85

ws2 = wb.add_sheet('Zoomed')
ws2.write(0, 0, 'zoom and split')
ws2.panes_frozen = False
ws2.horz_split_pos = 1200
ws2.vert_split_pos = 0
ws2.normal_magn = 150
for r in range(40):
    ws2.write(r + 1, 0, r)
    ws2.write(r + 1, 1, r * 0.25)
    ws2.write(r + 1, 2, 'row %d' % r)

ws3 = wb.add_sheet('숨김')
ws3.write(0, 0, 'hidden sheet')
ws3.visibility = 1
wb.save(out + '/xlwt_formats.xls')
PY
