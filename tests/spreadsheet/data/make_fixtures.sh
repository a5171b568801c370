#!/bin/sh
# Makes the workbook fixtures of the record-layer tests: two with python3-xlwt and one with
# LibreOffice from a CSV file. Run from anywhere; writes beside this script.
set -e
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

/usr/bin/python3 - "$here" <<'PY'
import sys, xlwt
out = sys.argv[1]

# Korean text, numbers, booleans, errors, blanks and merged cells (merges write MULBLANK).
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('학생명부')
ws.write(0, 0, '학년')
ws.write(0, 1, '반')
ws.write(0, 2, '이름')
ws.write(0, 3, '점수')
names = ['김철수', '이영희', '박민수', 'Smith', '최지우', '정하늘']
for i, name in enumerate(names):
    r = i + 1
    ws.write(r, 0, 1 + i % 3)
    ws.write(r, 1, 2 + i)
    ws.write(r, 2, name)
    ws.write(r, 3, 87.25 + i * 1.5)
ws.write(7, 0, True)
ws.write(7, 1, False)
ws.write(7, 2, xlwt.Formula('1/0'))
ws.write(8, 0, -1234567)
ws.write(8, 1, 0.01)
ws.write(8, 2, 1e300)
ws.write(8, 3, -0.5)
ws.write(9, 0, '재학')
ws.write(9, 1, '재학아님')
ws.write(9, 2, 'mixed 한글 text')
ws.write_merge(11, 12, 0, 3, '병합된 셀')
ws.write_merge(14, 14, 1, 5, 'wide merge')
style = xlwt.easyxf('pattern: pattern solid, fore_colour yellow')
for c in range(6, 10):
    ws.write(2, c, '', style)
ws2 = wb.add_sheet('Numbers')
for r in range(20):
    for c in range(8):
        ws2.write(r, c, r * 100 + c)
ws3 = wb.add_sheet('빈 시트')
wb.save(out + '/xlwt_korean.xls')

# A shared-string table far longer than one record: many strings, and long ones whose
# characters are split between records (ASCII first, then Hangul, so the width changes).
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('SST')
hangul = '가나다라마바사아자차카타파하'
for i in range(600):
    ws.write(i, 0, '문자열 %d %s' % (i, hangul[i % len(hangul)] * (i % 7)))
    ws.write(i, 1, 'text-%05d' % i)
ws.write(0, 2, 'A' * 3000 + hangul * 150)
ws.write(1, 2, hangul * 200 + 'B' * 1500)
ws.write(2, 2, ''.join(chr(0x41 + (k % 26)) for k in range(9000)))
wb.save(out + '/xlwt_long_sst.xls')
PY

# LibreOffice from CSV: runs of integers become MULRK records; the file also carries the
# summary-information streams beside "Workbook".
cat > "$tmp/lo_csv.csv" <<'CSV'
번호,이름,국어,영어,수학,과학,사회
1,김철수,90,85,77,66,100
2,이영희,88,92,95,79,81
3,박민수,70,,64,,58
4,Smith,1.5,2.25,-3,1000000,0.001
5,최지우,재학,재학아님,,,
CSV
soffice --headless -env:UserInstallation=file://$tmp/lo-prof --infilter="CSV:44,34,76,1" \
    --convert-to 'xls:MS Excel 97' --outdir "$tmp" "$tmp/lo_csv.csv" >/dev/null 2>&1
cp "$tmp/lo_csv.xls" "$here/lo_csv.xls"

# A larger one, so that its "Workbook" stream lies in sectors of its own, not the mini stream.
/usr/bin/python3 - "$tmp/lo_rows.csv" <<'PY'
import sys
names = ['김', '이', '박', '최', '정', '강', '조', '윤']
with open(sys.argv[1], 'w', encoding='utf-8') as f:
    f.write('학번,이름,1학기,2학기,평균,비고\n')
    for i in range(400):
        a, b = 50 + i % 50, 40 + (i * 7) % 60
        note = '' if i % 3 else '재학'
        f.write('%d,%s%d,%d,%d,%.2f,%s\n' % (10000 + i, names[i % 8], i, a, b, (a + b) / 2, note))
PY
soffice --headless -env:UserInstallation=file://$tmp/lo-prof --infilter="CSV:44,34,76,1" \
    --convert-to 'xls:MS Excel 97' --outdir "$tmp" "$tmp/lo_rows.csv" >/dev/null 2>&1
cp "$tmp/lo_rows.xls" "$here/lo_rows.xls"

# Formulas. Beside each workbook a list "sheet<TAB>row<TAB>column<TAB>text" (0-based) of the
# text the printer must give for each formula cell, in the printer's own form.
/usr/bin/python3 - "$here" <<'PY'
import sys, xlwt
out = sys.argv[1]
wb = xlwt.Workbook(encoding='utf-8')
data = wb.add_sheet('Data')
other = wb.add_sheet('Other')
korean = wb.add_sheet('국어 점수')
for r in range(10):
    data.write(r, 0, r + 1)
    other.write(r, 0, r * 10)
    other.write(r, 1, r * 0.5)
    korean.write(r, 1, 90 - r)
texts = [
    '1+2*3', '(1+2)*3', '2^3^2', '-A1^2', 'A1%', 'A1&"x"', 'A1=A2', 'A1<A2', 'A1>A2', 'A1<=A2',
    'A1>=A2', 'A1<>A2', '"a""b"&"국어"', 'TRUE', 'FALSE', '$A$1+A$2+$A3', '65536+0.25', '0.001',
    'SUM(A1:A10)*2', 'SUM(A1,A2,A3)', 'IF(A1>0,"yes","no")', 'ROUND(A1/3,2)', 'NOW()', 'PI()',
    "VLOOKUP(A1,'Other'!A1:B10,2,FALSE)", "'Other'!A1+'Other'!B2", "'국어 점수'!B2*2", "SUM('Other'!A1:B3)",
    'AVERAGE(A1:A10)', 'MID("abcdef",2,3)', 'COUNTIF(A1:A10,">3")', 'ABS(-A1)', 'MAX(A1:A10)-MIN(A1:A10)',
]
lines = []
for i, t in enumerate(texts):
    data.write(i, 2, xlwt.Formula(t))
    lines.append('0\t%d\t2\t=%s' % (i, t))
wb.save(out + '/xlwt_formulas.xls')
with open(out + '/xlwt_formulas.txt', 'w', encoding='utf-8') as f:
    f.write('\n'.join(lines) + '\n')
PY

# LibreOffice from a flat ODS: shared formulas down a column, an array formula, a defined
# name, EDATE (an add-in function), 3-D references and spaces.
/usr/bin/python3 - "$tmp/lo_formulas.fods" "$here/lo_formulas.txt" <<'PY'
import sys
from xml.sax.saxutils import quoteattr
cells = {}   # (sheet, row, col) -> (formula or None, value, expected text or None)
for r in range(10):
    cells[(0, r, 0)] = (None, r + 1, None)
    cells[(0, r, 1)] = ('of:=[.A%d]*2' % (r + 1), 2 * (r + 1), '=A%d*2' % (r + 1))
    cells[(1, r, 0)] = (None, r * 10, None)
    cells[(2, r, 1)] = (None, 90 - r, None)
formulas = [
    ('of:=SUM([.A1:.A10])', '=SUM(A1:A10)'),
    ("of:=[$Other.A1]+[$'국어 점수'.B2]", "='Other'!A1+'국어 점수'!B2"),
    ('of:=EDATE([.A1];1)', '=EXTERN.CALL(EDATE,A1,1)'),
    ('of:=Rate*2', '=Rate*2'),
    ('of:=[.A1] + [.A2]', '=A1 + A2'),
    ('of:=IF([.A1]>0;"yes";"no")', '=IF(A1>0,"yes","no")'),
    ('of:=SUM([$Other.A1:.A3])', "=SUM('Other'!A1:A3)"),
    ('of:=[.$A$1]&"x""y"', '=$A$1&"x""y"'),
    ('of:=-[.A1]^2+50%', '=-A1^2+50%'),
]
for i, (f, t) in enumerate(formulas):
    cells[(0, i, 2)] = (f, 0, t)
names = ['Data', 'Other', '국어 점수']
out = ['<?xml version="1.0" encoding="UTF-8"?>',
       '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
       ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
       ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
       ' xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2"'
       ' office:mimetype="application/vnd.oasis.opendocument.spreadsheet">',
       '<office:body><office:spreadsheet>']
for s, name in enumerate(names):
    out.append('<table:table table:name=%s>' % quoteattr(name))
    for r in range(10):
        out.append('<table:table-row>')
        for c in range(4):
            if s == 0 and c == 3 and r < 2:
                if r == 0:  # the array formula over D1:D2
                    out.append('<table:table-cell table:number-matrix-columns-spanned="1"'
                               ' table:number-matrix-rows-spanned="2" table:formula="of:=[.A1:.A2]*10"'
                               ' office:value-type="float" office:value="10"/>')
                else:
                    out.append('<table:table-cell office:value-type="float" office:value="20"/>')
                continue
            f, v, _ = cells.get((s, r, c), (None, None, None))
            if v is None:
                out.append('<table:table-cell/>')
            elif f:
                out.append('<table:table-cell table:formula=%s office:value-type="float" office:value="%s"/>'
                           % (quoteattr(f), v))
            else:
                out.append('<table:table-cell office:value-type="float" office:value="%s"/>' % v)
        out.append('</table:table-row>')
    out.append('</table:table>')
out.append('<table:named-expressions><table:named-range table:name="Rate"'
           ' table:base-cell-address="$Data.$A$1" table:cell-range-address="$Data.$A$3"/>'
           '</table:named-expressions>')
out.append('</office:spreadsheet></office:body></office:document>')
with open(sys.argv[1], 'w', encoding='utf-8') as f:
    f.write('\n'.join(out))
lines = ['0\t%d\t%d\t%s' % (r, c, t) for (s, r, c), (_, _, t) in sorted(cells.items()) if t]
lines += ['0\t0\t3\t{=A1:A2*10}', '0\t1\t3\t{=A1:A2*10}']
with open(sys.argv[2], 'w', encoding='utf-8') as f:
    f.write('\n'.join(sorted(lines)) + '\n')
PY
soffice --headless -env:UserInstallation=file://$tmp/lo-prof \
    --convert-to 'xls:MS Excel 97' --outdir "$tmp" "$tmp/lo_formulas.fods" >/dev/null 2>&1
cp "$tmp/lo_formulas.xls" "$here/lo_formulas.xls"
