#!/bin/sh
# Makes gnm_widths.xls, written by gnumeric's ssconvert from its own file: it gives every column
# to the last a width. Wide: a default width that is not the sheet's DEFCOLWIDTH in the file's
# units, a wider column B, 1 and 2 in A1:B1 and totals over them in C1 and on Every. Every: a
# set width on all 256 columns, 5 in A1 and 6 in D2. Run from anywhere; writes beside this script.
set -e
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cat > "$tmp/gnm_widths.gnumeric" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">
 <gnm:SheetNameIndex><gnm:SheetName>Wide</gnm:SheetName><gnm:SheetName>Every</gnm:SheetName></gnm:SheetNameIndex>
 <gnm:Sheets>
  <gnm:Sheet>
   <gnm:Name>Wide</gnm:Name><gnm:MaxCol>-1</gnm:MaxCol><gnm:MaxRow>-1</gnm:MaxRow>
   <gnm:Cols DefaultSizePts="64"><gnm:ColInfo No="1" Unit="120"/></gnm:Cols>
   <gnm:Rows DefaultSizePts="12.75"/>
   <gnm:Cells>
    <gnm:Cell Row="0" Col="0" ValueType="40">1</gnm:Cell>
    <gnm:Cell Row="0" Col="1" ValueType="40">2</gnm:Cell>
    <gnm:Cell Row="0" Col="2">=SUM(A1:B1)</gnm:Cell>
   </gnm:Cells>
  </gnm:Sheet>
  <gnm:Sheet>
   <gnm:Name>Every</gnm:Name><gnm:MaxCol>-1</gnm:MaxCol><gnm:MaxRow>-1</gnm:MaxRow>
   <gnm:Cols DefaultSizePts="48"><gnm:ColInfo No="0" Unit="30" Count="256"/></gnm:Cols>
   <gnm:Rows DefaultSizePts="12.75"/>
   <gnm:Cells>
    <gnm:Cell Row="0" Col="0" ValueType="40">5</gnm:Cell>
    <gnm:Cell Row="1" Col="3" ValueType="40">6</gnm:Cell>
    <gnm:Cell Row="2" Col="0">=Wide!C1+A1</gnm:Cell>
   </gnm:Cells>
  </gnm:Sheet>
 </gnm:Sheets>
</gnm:Workbook>
XML
ssconvert -T Gnumeric_Excel:excel_biff8 "$tmp/gnm_widths.gnumeric" "$here/gnm_widths.xls" >/dev/null 2>&1
