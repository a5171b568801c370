#!/bin/sh
# Makes the exports whose score cells a teacher tidied in a spreadsheet program: each score
# under a number format that shows it otherwise than it is held (rounded, hidden, a dash for
# zero, a word before it). Written with python3-xlwt, then saved again by LibreOffice
# (soffice --convert-to xls) and by gnumeric (ssconvert).
#   values_written_{xlwt,lo,gnumeric}.xls      written scores of grade 2, 수학, classes 1-6
#   values_performance_{xlwt,lo,gnumeric}.xls  a performance list of grade 2, 국어, classes 1-3
# Run from anywhere; writes beside this script.
set -e
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

/usr/bin/python3 - "$tmp" <<'PY'
import sys, xlwt
tmp = sys.argv[1]
COMMA = '_-* #,##0_-;-* #,##0_-;_-* "-"_-;_-@_-'
PREFIX = '"점수 "General'

def written():
    return [['2012학년도 1학기 2학년 지필평가 교과목별 일람표'], [],
            ['교과목 : 수학    고사 : 1학기 중간고사'],
            ['번호', '1반', '2반', '3반', '4반', '5반', '6반'],
            [1, (95.5, '0'), (7.25, '0.0'), (0.5, '.00'), (0.5, '#.##'), (0, COMMA), (85, PREFIX)],
            [2, (96.25, '0.0'), (0, '#.##'), (88, COMMA), (73.5, PREFIX), ('병결', COMMA), (91, '0')]]

def performance():
    return [['2012학년도 1학기 2학년 수행평가 교과목별 일람표'], [],
            ['교과목 : 국어 영역 : 말하기 영역만점 : 20'],
            ['번호', '1반', '2반', '3반'],
            [1, (18.5, '0'), (0.5, '.00'), (0, COMMA)],
            [2, (85, PREFIX), (7.25, '0.0'), (0, '#.##')],
            [3, (0.5, '#.##'), '결석', (12, '0')]]

for name, rows in (('written', written()), ('performance', performance())):
    wb = xlwt.Workbook(encoding='utf-8')
    ws = wb.add_sheet('Sheet1')
    styles = {}
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if isinstance(v, tuple):
                v, fmt = v
                style = styles.setdefault(fmt, xlwt.easyxf(num_format_str=fmt))
                ws.write(r, c, v, style)
            else:
                ws.write(r, c, v)
    wb.save('%s/values_%s_xlwt.xls' % (tmp, name))
PY
mkdir "$tmp/lo"
for name in written performance; do
    src="$tmp/values_${name}_xlwt.xls"
    soffice --headless -env:UserInstallation=file://$tmp/profile --convert-to xls:"MS Excel 97" \
        --outdir "$tmp/lo" "$src" >/dev/null 2>&1
    mv "$tmp/lo/values_${name}_xlwt.xls" "$tmp/values_${name}_lo.xls"
    ssconvert -T Gnumeric_Excel:excel_biff8 "$src" "$tmp/values_${name}_gnumeric.xls" >/dev/null 2>&1
done
cp "$tmp"/values_*.xls "$here/"
