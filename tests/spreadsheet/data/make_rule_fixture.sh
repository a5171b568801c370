#!/bin/sh
# Makes lo_name_rules.xls, written by LibreOffice from a flat ODS file: conditional formats
# that name defined names. Other holds a name of its own (Aloc), so that deleting it moves the
# names after it; Rules holds its own Bloc (C1) and Cloc (B1), the workbook Dloc (Rules!B1).
# A1's rule is the formula A1>Bloc, B1's "between Bloc and Dloc". Run from anywhere; writes
# beside this script.
set -e
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cat > "$tmp/lo_name_rules.fods" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:styles><style:style style:name="Hit" style:family="table-cell"><style:table-cell-properties fo:background-color="#ff0000"/></style:style></office:styles>
<office:body><office:spreadsheet>
<table:table table:name="Other">
 <table:table-row><table:table-cell office:value-type="float" office:value="3"/></table:table-row>
 <table:named-expressions>
  <table:named-range table:name="Aloc" table:base-cell-address="$Other.$A$1" table:cell-range-address="$Other.$A$1"/>
 </table:named-expressions>
</table:table>
<table:table table:name="Rules">
 <table:table-row><table:table-cell office:value-type="float" office:value="5"/><table:table-cell office:value-type="float" office:value="50"/><table:table-cell office:value-type="float" office:value="7"/></table:table-row>
 <calcext:conditional-formats>
  <calcext:conditional-format calcext:target-range-address="Rules.A1:Rules.A1">
   <calcext:condition calcext:apply-style-name="Hit" calcext:value="formula-is([.A1]&gt;Bloc)" calcext:base-cell-address="Rules.A1"/>
  </calcext:conditional-format>
  <calcext:conditional-format calcext:target-range-address="Rules.B1:Rules.B1">
   <calcext:condition calcext:apply-style-name="Hit" calcext:value="between(Bloc,Dloc)" calcext:base-cell-address="Rules.B1"/>
  </calcext:conditional-format>
 </calcext:conditional-formats>
 <table:named-expressions>
  <table:named-range table:name="Bloc" table:base-cell-address="$Rules.$A$1" table:cell-range-address="$Rules.$C$1"/>
  <table:named-range table:name="Cloc" table:base-cell-address="$Rules.$A$1" table:cell-range-address="$Rules.$B$1"/>
 </table:named-expressions>
</table:table>
<table:named-expressions>
 <table:named-range table:name="Dloc" table:base-cell-address="$Rules.$A$1" table:cell-range-address="$Rules.$B$1"/>
</table:named-expressions>
</office:spreadsheet></office:body></office:document>
XML
(cd "$tmp" && soffice -env:UserInstallation=file://$tmp/profile --headless --convert-to xls:"MS Excel 97" lo_name_rules.fods >/dev/null 2>&1)
cp "$tmp/lo_name_rules.xls" "$here/lo_name_rules.xls"
