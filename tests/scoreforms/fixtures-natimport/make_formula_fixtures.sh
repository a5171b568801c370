#!/bin/sh
# Makes the written-score exports whose score cells are formulas, as a teacher's workbook
# handed to LibreOffice and saved in its own format, or one written by a library, holds them:
# a text result ("결시", "병결"), an average over empty cells (#DIV/0!), a truth value, and
# ordinary marks, typed or worked out.
#   formulas_written_lo.ods   LibreOffice's own format, saved from the cells below with
#                             their results (python3-xlsxwriter gives them, soffice saves)
#   formulas_written_op.xlsx  python3-openpyxl: the same formulas, saved without results
# Run from anywhere; writes beside this script.
set -e
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

/usr/bin/python3 - "$tmp" <<'PY'
import sys, xlsxwriter, openpyxl
tmp = sys.argv[1]
# (formula, its result) or a plain value; grade 2, 수학, classes 1-3.
rows = [['2012학년도 1학기 2학년 지필평가 교과목별 일람표'], [],
        ['교과목 : 수학    고사 : 1학기 중간고사'],
        ['번호', '1반', '2반', '3반'],
        [1, ('=IF(A5=1,"결시",90)', '결시'), 88, True],
        [2, ('=IF(A6=1,"결시",77.5)', 77.5), ('=AVERAGE(H1:H2)', '#DIV/0!'), ('=IF(A6=3,"병결",0)', 0)],
        [3, 95.5, ('=IF(A7=3,"병결",0)', '병결'), ('=B7-3.5', 92)]]
book = xlsxwriter.Workbook(tmp + '/formulas.xlsx')
sheet = book.add_worksheet('Sheet1')
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if isinstance(v, tuple):
            sheet.write_formula(r, c, v[0], None, v[1])
        else:
            sheet.write(r, c, v)
book.close()
wb = openpyxl.Workbook()
ws = wb.active
for row in rows:
    ws.append([v[0] if isinstance(v, tuple) else v for v in row])
wb.save(tmp + '/formulas_written_op.xlsx')
PY
soffice --headless -env:UserInstallation=file://$tmp/profile --convert-to ods --outdir "$tmp/lo" \
    "$tmp/formulas.xlsx" >/dev/null 2>&1
mv "$tmp/lo/formulas.ods" "$here/formulas_written_lo.ods"
mv "$tmp/formulas_written_op.xlsx" "$here/"
