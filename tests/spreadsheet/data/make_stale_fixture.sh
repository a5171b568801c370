#!/bin/sh
# Makes stale_results.xls, written by LibreOffice from a flat ODS file, and the values
# LibreOffice computes after each edit of the edit tests (stale_results.expected): LibreOffice
# opens the file, makes the edit itself (a Basic macro in a profile of its own), calculates and
# saves; python3-xlrd reads what it saved. Lines: edit, then the cell lines of xlrd_dump.py.
# The same for lo_names.xls and its sheet deletions (lo_names.expected, with the names' lines),
# and for summary_sheets.xls and its value sets and sheet replacement (summary_sheets.expected).
# Run from anywhere; writes beside this script; fixture names as arguments make only those.
#
# 자료: numbers 1-10 in A2:A11, scores in B2:B11, weights in C2:C11; E2 =SUM(B2:B11), E3 =E2*2,
# E4 {=SUM(A2:A11*B2:B11)}, E5 =E4+1, E6 =SUM(B2:B6), E7 =B5. Names: Scores over 자료!B2:B11,
# Weights over the whole column 자료!C. 합계: formulas over 자료 and 기타 through whole columns
# and rows, names, arrays, formulas over formulas and OFFSET. 기타: 7, 8, 9 in A1:A3.
set -e
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
only=" $* "
want() { [ "$only" = "  " ] || case "$only" in *" $1 "*) ;; *) return 1 ;; esac; }

lo() { soffice -env:UserInstallation=file://$tmp/profile --headless "$@" >/dev/null 2>&1; }
lo --terminate_after_init

num() { printf '<table:table-cell office:value-type="float" office:value="%s"/>' "$1"; }
fml() { printf '<table:table-cell table:formula="of:=%s"/>' "$1"; }
arr() { printf '<table:table-cell table:formula="of:=%s" table:number-matrix-columns-spanned="1" table:number-matrix-rows-spanned="1"/>' "$1"; }
row() { printf ' <table:table-row>%s</table:table-row>\n' "$1"; }

if want stale_results; then
{
cat <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet>
<table:table table:name="자료">
 <table:table-row><table:table-cell office:value-type="string"><text:p>번호</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>점수</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>가중</text:p></table:table-cell></table:table-row>
XML
i=1
for pair in "45 2" "40 3" "55 1" "60 4" "50 2" "35 5" "70 1" "65 3" "30 2" "80 1"; do
    set -- $pair
    r=$((i + 1))
    extra='<table:table-cell/>'
    case $r in
    2) extra="$extra$(fml 'SUM([.B2:.B11])')" ;;
    3) extra="$extra$(fml '[.E2]*2')" ;;
    4) extra="$extra$(arr 'SUM([.A2:.A11]*[.B2:.B11])')" ;;
    5) extra="$extra$(fml '[.E4]+1')" ;;
    6) extra="$extra$(fml 'SUM([.B2:.B6])')" ;;
    7) extra="$extra$(fml '[.B5]')" ;;
    *) extra='' ;;
    esac
    row "$(num $i)$(num $1)$(num $2)$extra"
    i=$((i + 1))
done
echo '</table:table>'
echo '<table:table table:name="합계">'
for f in "SUM([\$'자료'.B:.B])" "SUM(Scores)" "SUM(Weights)" "[\$'자료'.E2]*2" "INDEX(Scores;5)" "ROWS(Scores)" \
         "COUNTBLANK(Scores)" "SUM([\$'자료'.A2:.IV2])" "SUM([\$'자료'.A2:.C11])" "COUNT([\$'자료'.B:.B])" \
         "SUM([\$'기타'.A1:.A3])" "[\$'기타'.A1]*2" "[.A1]+[.A2]" "SUMPRODUCT([\$'자료'.B2:.B11];[\$'자료'.C2:.C11])" \
         "ARRAY" "OFFSET([\$'자료'.B2];3;0)" "SUM([\$'자료'.B12:.B20])" "[\$'자료'.E5]+[.A15]"; do
    if [ "$f" = ARRAY ]; then row "$(arr "SUM([\$'자료'.B2:.B11]*[\$'자료'.C2:.C11])")"
    else row "$(fml "$f")"; fi
done
echo '</table:table>'
echo '<table:table table:name="기타">'
for v in 7 8 9; do row "$(num $v)"; done
cat <<'XML'
</table:table>
<table:named-expressions>
 <table:named-range table:name="Scores" table:base-cell-address="$'자료'.$A$1" table:cell-range-address="$'자료'.$B$2:.$B$11"/>
 <table:named-range table:name="Weights" table:base-cell-address="$'자료'.$A$1" table:cell-range-address="$'자료'.$C:.$C"/>
</table:named-expressions>
</office:spreadsheet></office:body></office:document>
XML
} > "$tmp/stale_results.fods"

(cd "$tmp" && lo --convert-to xls:"MS Excel 97" stale_results.fods)
cp "$tmp/stale_results.xls" "$here/stale_results.xls"
fi

# The edit macro: ZV_OPS holds op:sheet:numbers;... (rows and columns 0-based).
cat > "$tmp/profile/user/basic/Standard/Module1.xba" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE script:module PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "module.dtd">
<script:module xmlns:script="http://openoffice.org/2000/script" script:name="Module1" script:language="StarBasic">
Sub Edit
  Dim args(0) As New com.sun.star.beans.PropertyValue
  args(0).Name = &quot;Hidden&quot;
  args(0).Value = True
  doc = StarDesktop.loadComponentFromURL(ConvertToURL(Environ(&quot;ZV_IN&quot;)), &quot;_blank&quot;, 0, args())
  ops = Split(Environ(&quot;ZV_OPS&quot;), &quot;;&quot;)
  For i = LBound(ops) To UBound(ops)
    f = Split(ops(i), &quot;:&quot;)
    Select Case f(0)
      Case &quot;delrows&quot;
        doc.Sheets.getByName(f(1)).Rows.removeByIndex(CLng(f(2)), CLng(f(3)))
      Case &quot;insrows&quot;
        doc.Sheets.getByName(f(1)).Rows.insertByIndex(CLng(f(2)), CLng(f(3)))
      Case &quot;delcols&quot;
        doc.Sheets.getByName(f(1)).Columns.removeByIndex(CLng(f(2)), CLng(f(3)))
      Case &quot;inscols&quot;
        doc.Sheets.getByName(f(1)).Columns.insertByIndex(CLng(f(2)), CLng(f(3)))
      Case &quot;set&quot;
        doc.Sheets.getByName(f(1)).getCellByPosition(CLng(f(3)), CLng(f(2))).setValue(CDbl(f(4)))
      Case &quot;delsheet&quot;
        doc.Sheets.removeByName(f(1))
      Case &quot;clear&quot;
        doc.Sheets.getByName(f(1)).clearContents(1023)
    End Select
  Next i
  doc.calculateAll()
  Dim save(0) As New com.sun.star.beans.PropertyValue
  save(0).Name = &quot;FilterName&quot;
  save(0).Value = &quot;MS Excel 97&quot;
  doc.storeToURL(ConvertToURL(Environ(&quot;ZV_OUT&quot;)), save())
  doc.close(True)
End Sub
</script:module>
XML

# LibreOffice's edits of a fixture, one a line of standard input (name, then ops), each read
# by xlrd_dump.py with the options given: edits FIXTURE EXPECTED LINES [OPTIONS], where LINES
# is the pattern of the lines kept.
edits() {
    : > "$here/$2"
    while read -r name ops; do
        rm -f "$tmp/edited.xls"
        ZV_IN="$here/$1" ZV_OUT="$tmp/edited.xls" ZV_OPS="$ops" \
            lo "vnd.sun.star.script:Standard.Module1.Edit?language=Basic&location=application"
        /usr/bin/python3 "$here/../xlrd_dump.py" "$tmp/edited.xls" ${4:-} | grep "$3" | sed "s/^/$name\t/" >> "$here/$2"
    done
}

# The edits of the test's table, by name (the test makes the same ones through the engine).
want stale_results && edits stale_results.xls stale_results.expected '^C' <<'EDITS'
none
rows-inside delrows:자료:3:2
rows-start delrows:자료:0:1
rows-end delrows:자료:10:1
rows-past delrows:자료:14:2
insert-inside insrows:자료:4:2
insert-start insrows:자료:0:1
insert-past insrows:자료:20:3
cols-inside delcols:자료:2:1
cols-start delcols:자료:0:1
insert-col inscols:자료:1:1
insert-col-past inscols:자료:10:1
set-value set:자료:4:1:99
set-other set:기타:0:0:100
sheet-deleted delsheet:기타
EDITS

# Names: One, Two, Three, Four; Two, Three and Four each hold a name of their own (LB, LC,
# LD) and a formula over it, and the workbook a name over each (GB, GC, GD); One's formulas
# name the workbook's names and, through their sheets, Three's and Four's own (Three.LC).
if want lo_names; then
cat > "$tmp/lo_names.fods" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet>
<table:table table:name="One">
 <table:table-row><table:table-cell office:value-type="float" office:value="1"/><table:table-cell table:formula="of:=SUM(GC)"/><table:table-cell table:formula="of:=SUM(GD)"/><table:table-cell table:formula="of:=GB"/><table:table-cell table:formula="of:=SUM(Three.LC)"/><table:table-cell table:formula="of:=Four.LD*2"/></table:table-row>
</table:table>
<table:table table:name="Two">
 <table:table-row><table:table-cell office:value-type="float" office:value="2"/><table:table-cell table:formula="of:=LB"/></table:table-row>
 <table:named-expressions>
  <table:named-range table:name="LB" table:base-cell-address="$Two.$A$1" table:cell-range-address="$Two.$A$1"/>
 </table:named-expressions>
</table:table>
<table:table table:name="Three">
 <table:table-row><table:table-cell office:value-type="float" office:value="3"/><table:table-cell table:formula="of:=SUM(LC)"/><table:table-cell table:formula="of:=SUM(GC)"/></table:table-row>
 <table:table-row><table:table-cell office:value-type="float" office:value="30"/></table:table-row>
 <table:named-expressions>
  <table:named-range table:name="LC" table:base-cell-address="$Three.$A$1" table:cell-range-address="$Three.$A$1:.$A$2"/>
 </table:named-expressions>
</table:table>
<table:table table:name="Four">
 <table:table-row><table:table-cell office:value-type="float" office:value="4"/><table:table-cell table:formula="of:=LD"/><table:table-cell table:formula="of:=SUM(GD)"/></table:table-row>
 <table:table-row><table:table-cell office:value-type="float" office:value="40"/></table:table-row>
 <table:named-expressions>
  <table:named-range table:name="LD" table:base-cell-address="$Four.$A$1" table:cell-range-address="$Four.$A$2"/>
 </table:named-expressions>
</table:table>
<table:named-expressions>
 <table:named-range table:name="GB" table:base-cell-address="$One.$A$1" table:cell-range-address="$Two.$A$1"/>
 <table:named-range table:name="GC" table:base-cell-address="$One.$A$1" table:cell-range-address="$Three.$A$1:.$A$2"/>
 <table:named-range table:name="GD" table:base-cell-address="$One.$A$1" table:cell-range-address="$Four.$A$1:.$A$2"/>
</table:named-expressions>
</office:spreadsheet></office:body></office:document>
XML
(cd "$tmp" && lo --convert-to xls:"MS Excel 97" lo_names.fods)
cp "$tmp/lo_names.xls" "$here/lo_names.xls"
edits lo_names.xls lo_names.expected '^[CN]' --names <<'EDITS'
none
one delsheet:One
two delsheet:Two
three delsheet:Three
four delsheet:Four
two-three delsheet:Two;delsheet:Three
EDITS
fi

# Summary sheets before and after their data: 요약 (first) and 뒤 (last) hold in A1 the total
# of their row totals of 자료 in A2:A4 (standing before them), in B1 the total of 자료's row
# totals and in C1 자료's own total of totals; 자료 holds scores in A1:C3, row totals in D1:D3
# and their total in D4. The edits set scores, one below the totals, and replace 자료 by A1:C3
# of new scores as the grid export does.
if want summary_sheets; then
summary() {
    row "$(fml 'SUM([.A2:.A4])')$(fml "SUM([\$'자료'.D1:.D3])")$(fml "[\$'자료'.D4]")"
    for r in 1 2 3; do row "$(fml "SUM([\$'자료'.A$r:.C$r])")"; done
}
cat > "$tmp/summary_sheets.fods" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet>
<table:table table:name="요약">
$(summary)
</table:table>
<table:table table:name="자료">
$(row "$(num 50)$(num 60)$(num 70)$(fml 'SUM([.A1:.C1])')")
$(row "$(num 40)$(num 80)$(num 90)$(fml 'SUM([.A2:.C2])')")
$(row "$(num 30)$(num 20)$(num 10)$(fml 'SUM([.A3:.C3])')")
$(row "$(num 1)$(num 2)$(num 3)$(fml 'SUM([.D1:.D3])')")
</table:table>
<table:table table:name="뒤">
$(summary)
</table:table>
</office:spreadsheet></office:body></office:document>
XML
(cd "$tmp" && lo --convert-to xls:"MS Excel 97" summary_sheets.fods)
cp "$tmp/summary_sheets.xls" "$here/summary_sheets.xls"
edits summary_sheets.xls summary_sheets.expected '^C' <<'EDITS'
none
set-first set:자료:0:0:210
set-middle set:자료:1:1:0
set-last set:자료:2:2:110
set-below set:자료:3:0:100
replaced clear:자료;set:자료:0:0:5;set:자료:0:1:6;set:자료:0:2:7;set:자료:1:0:8;set:자료:1:1:9;set:자료:1:2:10;set:자료:2:0:11;set:자료:2:1:12;set:자료:2:2:13
EDITS
fi
