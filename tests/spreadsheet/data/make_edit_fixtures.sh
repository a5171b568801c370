#!/bin/sh
# Makes the fixtures of the workbook-edit tests from flat ODS files: lo_edits.xls written by
# LibreOffice (whole-column and whole-row totals, a name and print titles over whole columns
# and rows, totals on another sheet with their results, sheet names that differ only in case
# from what the engine makes) and gnm_rich.xls written by gnumeric's ssconvert (text cells
# with formatting runs, which it writes as RSTRING records; LibreOffice turns the flat file
# into the ODS that ssconvert reads), and gnm_cols.xls written by ssconvert from its own file
# (it gives every column to the last a width, the default ones too). Run from anywhere; writes
# beside this script.
set -e
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

head='<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'

# Data: numbers in A2:C2 and B2:B6 (B totals 2245), =SUM(B:B) in D1, =SUM(A2:IV2) in D8 (all
# of row 2 in the format's 256 columns), =SUM(B2:B6) in D9, row 1 as print titles, the name
# Scores over column B. 합계: totals of Data's cells. DATA2 and sheet3: one text each.
cat > "$tmp/lo_edits.fods" <<XML
$head
<office:body><office:spreadsheet>
<table:table table:name="Data">
 <table:table-header-rows>
 <table:table-row>
  <table:table-cell office:value-type="string"><text:p>번호</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>점수</text:p></table:table-cell>
  <table:table-cell/>
  <table:table-cell table:formula="of:=SUM([.B:.B])" office:value-type="float" office:value="2245"/>
 </table:table-row>
 </table:table-header-rows>
 <table:table-row>
  <table:table-cell office:value-type="float" office:value="1"/>
  <table:table-cell office:value-type="float" office:value="450"/>
  <table:table-cell office:value-type="float" office:value="7"/>
 </table:table-row>
 <table:table-row><table:table-cell office:value-type="float" office:value="2"/><table:table-cell office:value-type="float" office:value="440"/></table:table-row>
 <table:table-row><table:table-cell office:value-type="float" office:value="3"/><table:table-cell office:value-type="float" office:value="455"/></table:table-row>
 <table:table-row><table:table-cell office:value-type="float" office:value="4"/><table:table-cell office:value-type="float" office:value="460"/></table:table-row>
 <table:table-row><table:table-cell office:value-type="float" office:value="5"/><table:table-cell office:value-type="float" office:value="440"/></table:table-row>
 <table:table-row><table:table-cell/></table:table-row>
 <table:table-row>
  <table:table-cell table:number-columns-repeated="3"/>
  <table:table-cell table:formula="of:=SUM([.A2:.IV2])" office:value-type="float" office:value="458"/>
 </table:table-row>
 <table:table-row>
  <table:table-cell table:number-columns-repeated="3"/>
  <table:table-cell table:formula="of:=SUM([.B2:.B6])" office:value-type="float" office:value="2245"/>
 </table:table-row>
</table:table>
<table:table table:name="합계">
 <table:table-row><table:table-cell table:formula="of:=SUM([\$Data.B2:.B6])" office:value-type="float" office:value="2245"/></table:table-row>
 <table:table-row><table:table-cell table:formula="of:=AVERAGE([\$Data.B2:.B6])" office:value-type="float" office:value="449"/></table:table-row>
 <table:table-row><table:table-cell table:formula="of:=[\$Data.B3]" office:value-type="float" office:value="440"/></table:table-row>
 <table:table-row><table:table-cell table:formula="of:=SUM([\$Data.B:.B])" office:value-type="float" office:value="2245"/></table:table-row>
</table:table>
<table:table table:name="DATA2">
 <table:table-row><table:table-cell office:value-type="string"><text:p>x</text:p></table:table-cell></table:table-row>
</table:table>
<table:table table:name="sheet3">
 <table:table-row><table:table-cell office:value-type="string"><text:p>y</text:p></table:table-cell></table:table-row>
</table:table>
<table:named-expressions>
 <table:named-range table:name="Scores" table:base-cell-address="\$Data.\$A\$1" table:cell-range-address="\$Data.\$B:.\$B"/>
</table:named-expressions>
</office:spreadsheet></office:body></office:document>
XML
(cd "$tmp" && soffice --headless -env:UserInstallation=file://$tmp/profile --convert-to xls:"MS Excel 97" lo_edits.fods >/dev/null 2>&1)
cp "$tmp/lo_edits.xls" "$here/lo_edits.xls"

# Rich: A1 "plain bold end" with a bold run, B1 plain text, A2 "국어 점수" with an italic red
# run, B2 the number 3.
cat > "$tmp/gnm_rich.fods" <<XML
$head
<office:automatic-styles>
 <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
 <style:style style:name="T2" style:family="text"><style:text-properties fo:font-style="italic" fo:color="#ff0000"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:table table:name="Rich">
 <table:table-row>
  <table:table-cell office:value-type="string"><text:p>plain <text:span text:style-name="T1">bold</text:span> end</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>no runs</text:p></table:table-cell>
 </table:table-row>
 <table:table-row>
  <table:table-cell office:value-type="string"><text:p><text:span text:style-name="T2">국어</text:span> 점수</text:p></table:table-cell>
  <table:table-cell office:value-type="float" office:value="3"/>
 </table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document>
XML
(cd "$tmp" && soffice --headless -env:UserInstallation=file://$tmp/profile --convert-to ods gnm_rich.fods >/dev/null 2>&1)
ssconvert -T Gnumeric_Excel:excel_biff8 "$tmp/gnm_rich.ods" "$here/gnm_rich.xls" >/dev/null 2>&1

# Columns: a wider column B, formulas on both sheets over the cells of "Cols".
cat > "$tmp/gnm_cols.gnumeric" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">
 <gnm:SheetNameIndex><gnm:SheetName>Cols</gnm:SheetName><gnm:SheetName>Other</gnm:SheetName></gnm:SheetNameIndex>
 <gnm:Sheets>
  <gnm:Sheet>
   <gnm:Name>Cols</gnm:Name><gnm:MaxCol>-1</gnm:MaxCol><gnm:MaxRow>-1</gnm:MaxRow>
   <gnm:Cols DefaultSizePts="48"><gnm:ColInfo No="1" Unit="120"/></gnm:Cols>
   <gnm:Rows DefaultSizePts="12.75"/>
   <gnm:Cells>
    <gnm:Cell Row="0" Col="0" ValueType="60">이름</gnm:Cell>
    <gnm:Cell Row="0" Col="1" ValueType="40">90</gnm:Cell>
    <gnm:Cell Row="0" Col="2">=B1*2</gnm:Cell>
    <gnm:Cell Row="0" Col="3">=SUM(B1:C1)</gnm:Cell>
    <gnm:Cell Row="1" Col="0" ValueType="60">김철수</gnm:Cell>
    <gnm:Cell Row="1" Col="1" ValueType="40">75.5</gnm:Cell>
    <gnm:Cell Row="1" Col="2">=B2*2</gnm:Cell>
    <gnm:Cell Row="1" Col="3">=SUM(B2:C2)</gnm:Cell>
   </gnm:Cells>
  </gnm:Sheet>
  <gnm:Sheet>
   <gnm:Name>Other</gnm:Name><gnm:MaxCol>-1</gnm:MaxCol><gnm:MaxRow>-1</gnm:MaxRow>
   <gnm:Cols DefaultSizePts="48"/><gnm:Rows DefaultSizePts="12.75"/>
   <gnm:Cells><gnm:Cell Row="0" Col="0">=Cols!D1+Cols!B2</gnm:Cell></gnm:Cells>
  </gnm:Sheet>
 </gnm:Sheets>
</gnm:Workbook>
XML
ssconvert -T Gnumeric_Excel:excel_biff8 "$tmp/gnm_cols.gnumeric" "$here/gnm_cols.xls" >/dev/null 2>&1
