#!/bin/sh
# Makes the .xlsx files the engine's own reader is tried on, and their .xls twin: the same
# sheet, calculated by LibreOffice and saved as .xls, as a teacher's spreadsheet program
# saves it when told to (a conversion of the .xlsx would not do: it loses the formulas'
# text results).
#
# marks_lo.xlsx       LibreOffice: a written-score export whose score cells hold
#                     =IF(…,"결시",…) and =TEXT(…) formulas (text results), a date, an error,
#                     a Boolean, ordinary marks, a merged title (made from an openpyxl sheet
#                     that LibreOffice calculated)
# marks_xw.xlsx       python3-xlsxwriter: the same cells with the results given, texts as
#                     inline strings (constant memory), in the 1904 date system
# marks_gn.xlsx       gnumeric (ssconvert) from marks.xls
# marks_op.xlsx       python3-openpyxl: the sheet's values alone (no formulas), texts as
#                     inline strings with character references, an error and a Boolean
#                     cell of their own types
# marks.xls           twin of marks_lo.xlsx: the openpyxl sheet with its formulas,
#                     calculated by LibreOffice and saved as .xls
# marks_gn.xls        twin of marks_gn.xlsx: gnumeric's .xls of marks.xls
# marks_xw.xls        twin of marks_xw.xlsx: gnumeric's .xls of it
# marks_op.xls        twin of marks_op.xlsx: gnumeric's .xls of it
# noresult_op.xlsx    python3-openpyxl: formulas saved without results (the reader leaves
#                     it to the converter)
#
# Run from anywhere; writes beside this script. Needs soffice, ssconvert, python3-openpyxl,
# python3-xlsxwriter.
set -e
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

/usr/bin/python3 - "$tmp" <<'PY'
import sys, datetime, openpyxl, xlsxwriter
out = sys.argv[1]
title = '2024학년도 1학기 중간고사 1학년 지필평가 교과목별 일람표'
subject = '교과목 : 국어    고사 : 1학기 중간고사'
# Rows: number, class 1, class 2, class 3 as (formula, result) or plain values.
rows = [
    (1, 95, ('=IF(-1<0,"결시",88)', '결시'), 77.5),
    (2, ('=TEXT(95.5,"0.0")', '95.5'), 64, ('=IF(2>1,"병결",0)', '병결')),
    (3, 88, ('=1/0', '#DIV/0!'), ('=1>0', True)),
    (4, datetime.date(2024, 3, 2), 100, 0),
    (5, ('=IF(1>2,"결시",81)', 81), '', 59.25),
]

def openpyxl_book(with_formulas, iso):
    wb = openpyxl.Workbook()
    wb.iso_dates = iso
    ws = wb.active
    ws.title = 'Sheet1'
    ws['A1'] = title
    ws.merge_cells('A1:D1')
    ws['A2'] = subject
    ws.append(['번호', '1반', '2반', '3반'])
    for r, row in enumerate(rows, start=4):
        for c, v in enumerate(row, start=1):
            cell = ws.cell(row=r, column=c)
            if isinstance(v, tuple):
                v = v[0] if with_formulas else v[1]
            if v == '':
                continue
            cell.value = v
            if isinstance(v, datetime.date):
                cell.number_format = 'yyyy-mm-dd'
    return wb

openpyxl_book(True, False).save(out + '/marks_src.xlsx')
openpyxl_book(False, False).save(out + '/marks_op.xlsx')
wb = openpyxl.Workbook()
ws = wb.active
ws['A1'] = '번호'
ws['B1'] = '1반'
ws['A2'] = 1
ws['B2'] = '=IF(A2>0,"결시",A2)'
wb.save(out + '/noresult_op.xlsx')

wb = xlsxwriter.Workbook(out + '/marks_xw.xlsx', {'constant_memory': True, 'date_1904': True})
ws = wb.add_worksheet('Sheet1')
datef = wb.add_format({'num_format': 'yyyy-mm-dd'})
ws.merge_range('A1:D1', title)
ws.write_string('A2', subject)
ws.write_row('A3', ['번호', '1반', '2반', '3반'])
for r, row in enumerate(rows, start=3):
    for c, v in enumerate(row):
        if isinstance(v, tuple):
            ws.write_formula(r, c, v[0], None, v[1])
        elif isinstance(v, datetime.date):
            ws.write_datetime(r, c, datetime.datetime(v.year, v.month, v.day), datef)
        elif v == '':
            continue
        else:
            ws.write(r, c, v)
wb.close()
PY

lo() {  # source target-format outdir
  soffice "-env:UserInstallation=file://$tmp/profile" --headless --convert-to "$2" --outdir "$3" "$1" >/dev/null 2>&1
}
# LibreOffice calculates the openpyxl sheet and saves it as its own .xlsx.
lo "$tmp/marks_src.xlsx" xlsx "$tmp/lo"
cp "$tmp/lo/marks_src.xlsx" "$here/marks_lo.xlsx"
cp "$tmp/marks_xw.xlsx" "$tmp/marks_op.xlsx" "$tmp/noresult_op.xlsx" "$here/"
lo "$tmp/marks_src.xlsx" "xls:MS Excel 97" "$tmp/twin"
cp "$tmp/twin/marks_src.xls" "$here/marks.xls"
ssconvert "$here/marks.xls" "$tmp/marks_gn.xlsx" >/dev/null 2>&1
ssconvert "$here/marks.xls" "$tmp/marks_gn.xls" >/dev/null 2>&1
ssconvert "$here/marks_xw.xlsx" "$tmp/marks_xw.xls" >/dev/null 2>&1
ssconvert "$here/marks_op.xlsx" "$tmp/marks_op.xls" >/dev/null 2>&1
cp "$tmp/marks_gn.xlsx" "$tmp/marks_gn.xls" "$tmp/marks_xw.xls" "$tmp/marks_op.xls" "$here/"
