#!/bin/sh
# Makes the .xlsx twins the staging tests read beside their .xls: each .xlsx is the .xls
# written by python3-xlwt, opened and saved as .xlsx by LibreOffice (as a teacher's
# spreadsheet program saves by default).
#
# register_xlwt.xls   python3-xlwt: a register list with a date cell in two date formats,
#                     numbers under 0 and 0.0, a merged title, an empty cell, Korean text
# register_lo.xlsx    its twin
# written_lo.xlsx     twin of ../../scoreforms/fixtures-natimport/written_xlwt.xls
# semester3_lo.xlsx   twin of ../../scoreforms/fixtures-natimport/semester3_xlwt.xls
#
# Run from anywhere; writes beside this script. Needs soffice.
set -e
here=$(cd "$(dirname "$0")" && pwd)
natimport="$here/../../scoreforms/fixtures-natimport"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

/usr/bin/python3 - "$here/register_xlwt.xls" <<'PY'
import sys, datetime, xlwt
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('Sheet1')
fmt = lambda f: xlwt.easyxf(num_format_str=f)
ws.write_merge(0, 0, 0, 4, '2012학년도 1학년 1반 학적 일람')
for c, t in enumerate(['구분', '번호', '성명', '입학일', '점수']):
    ws.write(1, c, t)
rows = [('재학', 1, '김가람', datetime.date(2012, 3, 2), 'yyyy-mm-dd', 95.5, '0'),
        ('재학', 2, '이나래', datetime.date(2012, 3, 5), 'yyyy"년" m"월" d"일"', 7.25, '0.0'),
        ('재학', 3, '박세나', None, None, 88, 'General')]
for r, (kind, n, name, day, dfmt, score, sfmt) in enumerate(rows, start=2):
    ws.write(r, 0, kind)
    ws.write(r, 1, n)
    ws.write(r, 2, name)
    if day is not None:
        ws.write(r, 3, day, fmt(dfmt))
    ws.write(r, 4, score, fmt(sfmt))
wb.save(sys.argv[1])
PY

twin() {  # source.xls target.xlsx
  cp "$1" "$tmp/book.xls"
  soffice "-env:UserInstallation=file://$tmp/profile" --headless --convert-to xlsx \
    --outdir "$tmp/out" "$tmp/book.xls" >/dev/null
  cp "$tmp/out/book.xlsx" "$2"
}
twin "$here/register_xlwt.xls" "$here/register_lo.xlsx"
twin "$natimport/written_xlwt.xls" "$here/written_lo.xlsx"
twin "$natimport/semester3_xlwt.xls" "$here/semester3_lo.xlsx"
