#!/bin/sh
# Makes gnm_sparse.xls, written by gnumeric's ssconvert from its own file: a sheet whose
# columns all have a set width, so that every ROW record declares all 256 columns, though the
# rows hold cells in A to C only: 300 rows with a number in A, a text in B on every third row
# and a bold text in C1. Column E has a yellow fill over rows 1 to 300 and no values (gnumeric
# writes its cells as BLANK records). Run from anywhere; writes beside this script.
set -e
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

{
cat <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">
 <gnm:SheetNameIndex><gnm:SheetName>Sparse</gnm:SheetName></gnm:SheetNameIndex>
 <gnm:Sheets>
  <gnm:Sheet>
   <gnm:Name>Sparse</gnm:Name><gnm:MaxCol>-1</gnm:MaxCol><gnm:MaxRow>-1</gnm:MaxRow>
   <gnm:Styles>
    <gnm:StyleRegion startCol="2" startRow="0" endCol="2" endRow="0">
     <gnm:Style HAlign="1" VAlign="2" WrapText="0" ShrinkToFit="0" Rotation="0" Shade="0" Indent="0" Locked="1" Hidden="0" Fore="0:0:0" Back="FFFF:FFFF:FFFF" PatternColor="0:0:0" Format="General">
      <gnm:Font Unit="10" Bold="1" Italic="0" Underline="0" StrikeThrough="0" Script="0">Sans</gnm:Font>
     </gnm:Style>
    </gnm:StyleRegion>
    <gnm:StyleRegion startCol="4" startRow="0" endCol="4" endRow="299">
     <gnm:Style HAlign="1" VAlign="2" WrapText="0" ShrinkToFit="0" Rotation="0" Shade="1" Indent="0" Locked="1" Hidden="0" Fore="0:0:0" Back="FFFF:FFFF:0" PatternColor="0:0:0" Format="General">
      <gnm:Font Unit="10" Bold="0" Italic="0" Underline="0" StrikeThrough="0" Script="0">Sans</gnm:Font>
     </gnm:Style>
    </gnm:StyleRegion>
   </gnm:Styles>
   <gnm:Cols DefaultSizePts="48"><gnm:ColInfo No="0" Unit="40" Count="256"/></gnm:Cols>
   <gnm:Rows DefaultSizePts="12.75"/>
   <gnm:Cells>
    <gnm:Cell Row="0" Col="2" ValueType="60">head</gnm:Cell>
XML
r=0
while [ $r -lt 300 ]; do
  echo "    <gnm:Cell Row=\"$r\" Col=\"0\" ValueType=\"40\">$((r * 7 % 1000))</gnm:Cell>"
  if [ $((r % 3)) -eq 0 ]; then echo "    <gnm:Cell Row=\"$r\" Col=\"1\" ValueType=\"60\">n$r</gnm:Cell>"; fi
  r=$((r + 1))
done
cat <<'XML'
   </gnm:Cells>
  </gnm:Sheet>
 </gnm:Sheets>
</gnm:Workbook>
XML
} > "$tmp/gnm_sparse.gnumeric"
ssconvert -T Gnumeric_Excel:excel_biff8 "$tmp/gnm_sparse.gnumeric" "$here/gnm_sparse.xls" >/dev/null 2>&1
