#!/bin/sh
# Makes the exports whose score cells hold errors of the newer functions and truth values
# that LibreOffice and gnumeric work out, for the written-score list (grade 2, 수학) and the
# performance list (grade 2, 국어, 말하기), classes 1-3:
#   errors_{written,performance}.xlsx  error cells as a newer spreadsheet program saves them
#       (t="e" with the formula that gave them): #SPILL!, #CALC!, #GETTING_DATA, #BLOCKED!,
#       beside #DIV/0!, #N/A and ordinary marks; written by hand with python's zipfile
#   truths_{written,performance}_op.xlsx  python3-openpyxl: comparisons (=B5>=60) saved
#       without results, and TRUE typed as a truth value, in column 3반 formatted 0.0
#   truths_{written,performance}_lo.ods   that file opened, recalculated and saved by
#       LibreOffice in its own format (soffice --convert-to ods)
#   truths_{written,performance}_lo.xlsx  the .ods opened and saved as .xlsx by LibreOffice:
#       the comparisons' results as it keeps them in a cell it formatted for them
#   truths_{written,performance}_gnumeric.ods  the openpyxl file recalculated and saved as
#       OpenDocument by gnumeric (ssconvert)
# Run from anywhere; writes beside this script. Needs soffice, ssconvert, python3-openpyxl.
set -e
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

/usr/bin/python3 - "$here" "$tmp" <<'PY'
import sys, zipfile, openpyxl
from xml.sax.saxutils import escape
here, tmp = sys.argv[1], sys.argv[2]
heads = {
    'written': ('2012학년도 1학기 2학년 지필평가 교과목별 일람표', '교과목 : 수학    고사 : 1학기 중간고사'),
    'performance': ('2012학년도 1학기 2학년 수행평가 교과목별 일람표', '교과목 : 국어 영역 : 말하기 영역만점 : 20'),
}

# Error cells: (formula, error) or a number, rows 5-7 of columns B-D.
errors = [[1, ('SEQUENCE(2)+A1:A3', '#SPILL!'), 18, ('_xlfn.LAMBDA(x,x)', '#CALC!')],
          [2, ('_xldudf_WEBSERVICE("x")', '#GETTING_DATA'), ('AVERAGE(H1:H2)', '#DIV/0!'), 17],
          [3, 19.5, ('_xlfn.IMAGE("x")', '#BLOCKED!'), ('NA()', '#N/A')]]

def inline(ref, text):
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, escape(text))

def cell(ref, v):
    if isinstance(v, tuple):
        return '<c r="%s" t="e"><f>%s</f><v>%s</v></c>' % (ref, escape(v[0]), escape(v[1]))
    return '<c r="%s"><v>%s</v></c>' % (ref, v)

for name, (title, subject) in heads.items():
    rows = ['<row r="1">%s</row>' % inline('A1', title), '<row r="3">%s</row>' % inline('A3', subject),
            '<row r="4">%s</row>' % ''.join(inline(c + '4', t) for c, t in zip('ABCD', ['번호', '1반', '2반', '3반']))]
    for r, row in enumerate(errors, start=5):
        rows.append('<row r="%d">%s</row>' % (r, ''.join(cell('%s%d' % (c, r), v) for c, v in zip('ABCD', row))))
    ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
    files = {
        '[Content_Types].xml': '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>',
        '_rels/.rels': '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % rel,
        'xl/workbook.xml': '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook %s xmlns:r="%s"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>' % (ns, rel),
        'xl/_rels/workbook.xml.rels': '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/></Relationships>' % rel,
        'xl/worksheets/sheet1.xml': '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet %s><sheetData>%s</sheetData></worksheet>' % (ns, ''.join(rows)),
    }
    with zipfile.ZipFile('%s/errors_%s.xlsx' % (here, name), 'w', zipfile.ZIP_DEFLATED) as z:
        for n, t in files.items():
            z.writestr(n, t)

# Truth values: comparisons, FALSE and TRUE among marks; column D formatted 0.0.
truths = [[1, 18, '=B5>=15', 19],
          [2, '=B5<15', 17.5, True],
          [3, 19.5, 16, '=C6>=15']]
for name, (title, subject) in heads.items():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws['A1'] = title
    ws['A3'] = subject
    ws.append(['번호', '1반', '2반', '3반'])
    for row in truths:
        ws.append(row)
    for r in range(5, 8):
        ws.cell(r, 4).number_format = '0.0'
    wb.save('%s/truths_%s_op.xlsx' % (tmp, name))
PY

for name in written performance; do
    src="$tmp/truths_${name}_op.xlsx"
    cp "$src" "$here/"
    # The profile recalculates on loading, as a teacher's LibreOffice does a file without results.
    mkdir -p "$tmp/profile/user"
    cat >"$tmp/profile/user/registrymodifications.xcu" <<'XCU'
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
XCU
    rm -rf "$tmp/lo"
    soffice --headless -env:UserInstallation=file://$tmp/profile --convert-to ods --outdir "$tmp/lo" "$src" >/dev/null 2>&1
    mv "$tmp/lo/truths_${name}_op.ods" "$here/truths_${name}_lo.ods"
    cp "$here/truths_${name}_lo.ods" "$tmp/lo/truths_${name}_lo.ods"
    soffice --headless -env:UserInstallation=file://$tmp/profile --convert-to xlsx --outdir "$tmp/lo" \
        "$tmp/lo/truths_${name}_lo.ods" >/dev/null 2>&1
    mv "$tmp/lo/truths_${name}_lo.xlsx" "$here/"
    ssconvert "$src" "$here/truths_${name}_gnumeric.ods" >/dev/null 2>&1
done
