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
