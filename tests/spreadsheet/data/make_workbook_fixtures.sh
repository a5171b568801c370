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

# LibreOffice from flat ODS: a note, a link, a picture, a conditional format, a name, an
# outline group, shared and text formulas, Korean text.
/usr/bin/python3 - "$tmp" <<'PY'
import sys, zlib, struct, base64
tmp = sys.argv[1]

def png(w, h):
    rows = b''.join(b'\0' + b''.join(bytes([(x * 40) % 256, (y * 60) % 256, 128]) for x in range(w)) for y in range(h))
    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))

picture = base64.b64encode(png(6, 4)).decode()
rows = []
for i in range(1, 9):
    rows.append('<table:table-row><table:table-cell office:value-type="float" office:value="%d"><text:p>%d</text:p></table:table-cell>'
                '<table:table-cell table:style-name="cond" office:value-type="float" office:value="%d"><text:p>%d</text:p></table:table-cell>'
                '<table:table-cell table:formula="of:=[.A%d]*[.B%d]+1"/>'
                '<table:table-cell table:formula="of:=&quot;학생 &quot;&amp;[.A%d]" office:value-type="string"/>'
                '</table:table-row>' % (i, i, i * 10, i * 10, i, i, i))
fods = '''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:dc="http://purl.org/dc/elements/1.1/"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:styles>
 <style:style style:name="Good" style:family="table-cell" style:parent-style-name="Default">
  <style:table-cell-properties fo:background-color="#ccffcc"/>
 </style:style>
</office:styles>
<office:automatic-styles>
 <style:style style:name="cond" style:family="table-cell" style:parent-style-name="Default">
  <style:map style:condition="cell-content()&gt;40" style:apply-style-name="Good" style:base-cell-address="Sheet1.B1"/>
 </style:style>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:table table:name="점수표">
 <table:table-column table:number-columns-repeated="4"/>
 <table:table-row>
  <table:table-cell office:value-type="string"><text:p>이름과 점수</text:p>
   <office:annotation><dc:creator>교사</dc:creator><text:p>메모 내용</text:p></office:annotation>
  </table:table-cell>
  <table:table-cell office:value-type="string"><text:p><text:a xlink:href="https://example.org/grades">성적 링크</text:a></text:p></table:table-cell>
  <table:table-cell>
   <draw:frame draw:name="그림" svg:width="2cm" svg:height="1.5cm" svg:x="0.2cm" svg:y="0.1cm">
    <draw:image><office:binary-data>%s</office:binary-data></draw:image>
   </draw:frame>
  </table:table-cell>
 </table:table-row>
 <table:table-row-group>
 %s
 </table:table-row-group>
</table:table>
<table:named-expressions>
 <table:named-range table:name="Scores" table:base-cell-address="$점수표.$B$2" table:cell-range-address="$점수표.$B$2:.$B$9"/>
</table:named-expressions>
</office:spreadsheet></office:body></office:document>
''' % (picture, '\n'.join(rows))
open(tmp + '/lo_objects.fods', 'w', encoding='utf-8').write(fods)
PY
(cd "$tmp" && soffice --headless -env:UserInstallation=file://$tmp/profile --convert-to xls:"MS Excel 97" lo_objects.fods >/dev/null 2>&1)
cp "$tmp/lo_objects.xls" "$here/lo_objects.xls"

# A chart on Data of the cells Data!A2:A5, and =Data!A2 on Other.
cat > "$tmp/lo_chart.fods" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:chart="urn:oasis:names:tc:opendocument:xmlns:chart:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:body>
  <office:spreadsheet>
   <table:table table:name="Data">
    <table:shapes>
     <draw:frame draw:name="Chart1" svg:x="3cm" svg:y="0cm" svg:width="8cm" svg:height="5cm" draw:z-index="0">
      <draw:object draw:notify-on-update-of-ranges="Data.A2:Data.A5">
       <office:document office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.chart">
        <office:body>
         <office:chart>
          <chart:chart chart:class="chart:bar" svg:width="8cm" svg:height="5cm">
           <chart:plot-area table:cell-range-address="Data.A2:Data.A5" chart:data-source-has-labels="none">
            <chart:axis chart:dimension="x" chart:name="primary-x"/>
            <chart:axis chart:dimension="y" chart:name="primary-y"/>
            <chart:series chart:values-cell-range-address="Data.A2:Data.A5" chart:class="chart:bar">
             <chart:data-point chart:repeated="4"/>
            </chart:series>
           </chart:plot-area>
          </chart:chart>
         </office:chart>
        </office:body>
       </office:document>
      </draw:object>
     </draw:frame>
    </table:shapes>
    <table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row>
    <table:table-row><table:table-cell office:value-type="float" office:value="2"/></table:table-row>
    <table:table-row><table:table-cell office:value-type="float" office:value="3"/></table:table-row>
    <table:table-row><table:table-cell office:value-type="float" office:value="4"/></table:table-row>
    <table:table-row><table:table-cell office:value-type="float" office:value="5"/></table:table-row>
   </table:table>
   <table:table table:name="Other">
    <table:table-row><table:table-cell table:formula="of:=[$Data.A2]" office:value-type="float" office:value="2"/></table:table-row>
   </table:table>
  </office:spreadsheet>
 </office:body>
</office:document>
XML
(cd "$tmp" && soffice --headless -env:UserInstallation=file://$tmp/profile --convert-to xls:"MS Excel 97" lo_chart.fods >/dev/null 2>&1)
cp "$tmp/lo_chart.xls" "$here/lo_chart.xls"
