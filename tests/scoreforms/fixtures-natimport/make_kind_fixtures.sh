#!/bin/sh
# Makes the exports whose score cells hold what is no score: an error value (#DIV/0!, and an
# average over no items, which LibreOffice works out to it on saving), truth values, dates and
# a time under their formats, full-width digits typed in an input method's full-width mode,
# beside ordinary marks, a mark below zero and one too wide for the score file. Written with
# python3-xlwt, then saved again by LibreOffice (soffice --convert-to xls) and by gnumeric
# (ssconvert).
#   kinds_written_{xlwt,lo,gnumeric}.xls      written scores of grade 2, 수학, classes 1-3
#   kinds_performance_{xlwt,lo,gnumeric}.xls  a performance list of grade 2, 국어, classes 1-3
# Run from anywhere; writes beside this script.
set -e
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

/usr/bin/python3 - "$tmp" <<'PY'
import sys, datetime, xlwt
tmp = sys.argv[1]
DATE = ('fmt', datetime.date(2023, 5, 1), 'yyyy-mm-dd')
SHORT_DATE = ('fmt', datetime.date(2023, 5, 1), 'm/d')
TIME = ('fmt', datetime.time(0, 0, 54), 'mm:ss')

def rows(title, subject, wide):
    return [[title], [], [subject], ['번호', '1반', '2반', '3반'],
            [1, ('err', '#DIV/0!'), '９５', ('bool', True)],
            [2, ('bool', False), DATE, TIME],
            [3, 88.5, -4, wide],
            [4, ('formula', 'AVERAGE(H1:H2)'), SHORT_DATE, '９５．５']]

sheets = {
    'written': rows('2012학년도 1학기 2학년 지필평가 교과목별 일람표', '교과목 : 수학    고사 : 1학기 중간고사', 1000),
    'performance': rows('2012학년도 1학기 2학년 수행평가 교과목별 일람표', '교과목 : 국어 영역 : 말하기 영역만점 : 20', 123456),
}
for name, sheet in sheets.items():
    wb = xlwt.Workbook(encoding='utf-8')
    ws = wb.add_sheet('Sheet1')
    styles = {}
    for r, row in enumerate(sheet):
        for c, v in enumerate(row):
            kind = v[0] if isinstance(v, tuple) else None
            if kind == 'err':
                ws.row(r).set_cell_error(c, v[1])
            elif kind == 'bool':
                ws.row(r).set_cell_boolean(c, v[1])
            elif kind == 'formula':
                ws.write(r, c, xlwt.Formula(v[1]))
            elif kind == 'fmt':
                ws.write(r, c, v[1], styles.setdefault(v[2], xlwt.easyxf(num_format_str=v[2])))
            else:
                ws.write(r, c, v)
    wb.save('%s/kinds_%s_xlwt.xls' % (tmp, name))
PY
mkdir "$tmp/lo"
for name in written performance; do
    src="$tmp/kinds_${name}_xlwt.xls"
    soffice --headless -env:UserInstallation=file://$tmp/profile --convert-to xls:"MS Excel 97" \
        --outdir "$tmp/lo" "$src" >/dev/null 2>&1
    mv "$tmp/lo/kinds_${name}_xlwt.xls" "$tmp/kinds_${name}_lo.xls"
    ssconvert -T Gnumeric_Excel:excel_biff8 "$src" "$tmp/kinds_${name}_gnumeric.xls" >/dev/null 2>&1
done
cp "$tmp"/kinds_*.xls "$here/"
