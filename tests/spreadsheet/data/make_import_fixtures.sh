#!/bin/sh
# Makes the grid-import fixtures: one workbook with python3-xlwt and the same content with
# LibreOffice from a flat ODS file (Korean text, the number formats 0.00, #,##0, 0% and
# dates, merged header cells, a blank row, a formula, two sheets), and a copy of each with
# its ROW records removed (rewritten with python3-olefile, same stream size). Run from
# anywhere; writes beside this script.
set -e
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

/usr/bin/python3 - "$here" <<'PY'
import sys, datetime, xlwt
out = sys.argv[1]
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('성적')
head = xlwt.easyxf('font: bold on; align: horiz center')
ws.write_merge(0, 0, 0, 4, '1학년 3반 성적', head)
for c, t in enumerate(['이름', '국어', '합계', '비율', '응시일']):
    ws.write(1, c, t)
f2 = xlwt.easyxf(num_format_str='0.00')
f0 = xlwt.easyxf(num_format_str='#,##0')
fp = xlwt.easyxf(num_format_str='0%')
fd = xlwt.easyxf(num_format_str='yyyy-mm-dd')
data = [('김철수', 87.456, 12345.6, 0.875, datetime.date(2026, 3, 2)),
        ('이영희', 92.5, 1234567, 0.5, datetime.date(2026, 7, 15)),
        ('박민수', 70, 999.5, 1.25, datetime.date(2025, 12, 31))]
for i, (name, a, b, p, d) in enumerate(data):
    r = 2 + i
    ws.write(r, 0, name)
    ws.write(r, 1, a, f2)
    ws.write(r, 2, b, f0)
    ws.write(r, 3, p, fp)
    ws.write(r, 4, d, fd)
# row 5 stays blank
ws.write(6, 0, '합계')
ws.write(6, 1, xlwt.Formula('SUM(B3:B5)'), f2)
ws.write(6, 2, '줄\n바꿈')
ws.write(7, 3, True)
ws.write_merge(8, 9, 0, 1, '세로 병합')
ws.col(0).width = 3000
ws.row(1).height_mismatch = True
ws.row(1).height = 450
ws2 = wb.add_sheet('Sheet2')
ws2.write(0, 0, 'second')
ws2.write(2, 1, 42)
wb.save(out + '/import_xlwt.xls')
PY

# The same content from a flat ODS file through LibreOffice.
cat > "$tmp/import_lo.fods" <<'FODS'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <number:number-style style:name="N2"><number:number number:decimal-places="2" number:min-integer-digits="1"/></number:number-style>
 <number:number-style style:name="N0"><number:number number:decimal-places="0" number:min-integer-digits="1" number:grouping="true"/></number:number-style>
 <number:percentage-style style:name="NP"><number:number number:decimal-places="0" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>
 <number:date-style style:name="ND"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
 <style:style style:name="c2" style:family="table-cell" style:data-style-name="N2"/>
 <style:style style:name="c0" style:family="table-cell" style:data-style-name="N0"/>
 <style:style style:name="cp" style:family="table-cell" style:data-style-name="NP"/>
 <style:style style:name="cd" style:family="table-cell" style:data-style-name="ND"/>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:table table:name="성적">
 <table:table-row>
  <table:table-cell table:number-columns-spanned="5" table:number-rows-spanned="1" office:value-type="string"><text:p>1학년 3반 성적</text:p></table:table-cell>
  <table:covered-table-cell table:number-columns-repeated="4"/>
 </table:table-row>
 <table:table-row>
  <table:table-cell office:value-type="string"><text:p>이름</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>국어</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>합계</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>비율</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>응시일</text:p></table:table-cell>
 </table:table-row>
 <table:table-row>
  <table:table-cell office:value-type="string"><text:p>김철수</text:p></table:table-cell>
  <table:table-cell table:style-name="c2" office:value-type="float" office:value="87.456"/>
  <table:table-cell table:style-name="c0" office:value-type="float" office:value="12345.6"/>
  <table:table-cell table:style-name="cp" office:value-type="percentage" office:value="0.875"/>
  <table:table-cell table:style-name="cd" office:value-type="date" office:date-value="2026-03-02"/>
 </table:table-row>
 <table:table-row>
  <table:table-cell office:value-type="string"><text:p>이영희</text:p></table:table-cell>
  <table:table-cell table:style-name="c2" office:value-type="float" office:value="92.5"/>
  <table:table-cell table:style-name="c0" office:value-type="float" office:value="1234567"/>
  <table:table-cell table:style-name="cp" office:value-type="percentage" office:value="0.5"/>
  <table:table-cell table:style-name="cd" office:value-type="date" office:date-value="2026-07-15"/>
 </table:table-row>
 <table:table-row>
  <table:table-cell office:value-type="string"><text:p>박민수</text:p></table:table-cell>
  <table:table-cell table:style-name="c2" office:value-type="float" office:value="70"/>
  <table:table-cell table:style-name="c0" office:value-type="float" office:value="999.5"/>
  <table:table-cell table:style-name="cp" office:value-type="percentage" office:value="1.25"/>
  <table:table-cell table:style-name="cd" office:value-type="date" office:date-value="2025-12-31"/>
 </table:table-row>
 <table:table-row><table:table-cell/></table:table-row>
 <table:table-row>
  <table:table-cell office:value-type="string"><text:p>합계</text:p></table:table-cell>
  <table:table-cell table:style-name="c2" table:formula="of:=SUM([.B3:.B5])" office:value-type="float" office:value="249.956"/>
  <table:table-cell office:value-type="string"><text:p>줄</text:p><text:p>바꿈</text:p></table:table-cell>
 </table:table-row>
 <table:table-row>
  <table:table-cell table:number-columns-repeated="3"/>
  <table:table-cell office:value-type="boolean" office:boolean-value="true"/>
 </table:table-row>
 <table:table-row>
  <table:table-cell table:number-columns-spanned="2" table:number-rows-spanned="2" office:value-type="string"><text:p>세로 병합</text:p></table:table-cell>
  <table:covered-table-cell/>
 </table:table-row>
 <table:table-row><table:covered-table-cell table:number-columns-repeated="2"/></table:table-row>
</table:table>
<table:table table:name="Sheet2">
 <table:table-row><table:table-cell office:value-type="string"><text:p>second</text:p></table:table-cell></table:table-row>
 <table:table-row><table:table-cell/></table:table-row>
 <table:table-row><table:table-cell/><table:table-cell office:value-type="float" office:value="42"/></table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document>
FODS
(cd "$tmp" && soffice --headless -env:UserInstallation=file://$tmp/profile --convert-to xls:"MS Excel 97" import_lo.fods >/dev/null 2>&1)
cp "$tmp/import_lo.xls" "$here/import_lo.xls"

# The ROW records (and the DBCELL records that index them) taken out of the workbook stream;
# the sheets' offsets in BOUNDSHEET follow and zero bytes fill the stream to its size.
/usr/bin/python3 - "$here" <<'PY'
import sys, struct, shutil, olefile
here = sys.argv[1]
for name in ('import_xlwt', 'import_lo'):
    src, dst = '%s/%s.xls' % (here, name), '%s/%s_norow.xls' % (here, name)
    shutil.copyfile(src, dst)
    ole = olefile.OleFileIO(dst, write_mode=True)
    data = ole.openstream('Workbook').read()
    recs, pos = [], 0
    while pos + 4 <= len(data):
        rid, size = struct.unpack_from('<HH', data, pos)
        if rid == 0 and size == 0:
            break
        recs.append((pos, rid, data[pos:pos + 4 + size]))
        pos += 4 + size
    newpos, kept = {}, []
    at = 0
    for old, rid, raw in recs:
        newpos[old] = at
        if rid in (0x0208, 0x00D7):
            continue
        kept.append([old, rid, bytearray(raw)])
        at += len(raw)
    for k in kept:
        if k[1] == 0x0085:
            off = struct.unpack_from('<I', k[2], 4)[0]
            struct.pack_into('<I', k[2], 4, newpos[off])
    out = b''.join(bytes(k[2]) for k in kept)
    out += b'\0' * (len(data) - len(out))
    ole.write_stream('Workbook', out)
    ole.close()
PY
