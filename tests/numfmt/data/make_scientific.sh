#!/bin/sh
# Makes scientific.csv: exponent formats x values whose decimal digits lie close to a half
# (56.35 is stored as 56.350000000000001...), written by python3-xlwt and saved by
# LibreOffice headless as CSV with every cell as shown; the rows as in formats.csv. Run from
# anywhere; writes beside this script.
set -e
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

/usr/bin/python3 - "$tmp/scientific.xls" <<'PY'
import sys, xlwt
formats = ['0.00E+00', '0.0E+00', '0.000E+00', '0E+00', '0.00E+000']
values = [56.35, 0.8745, 89.65, -30.85, 1.005, 2.675, 0.125, 1.125, 12.345, 0.0012345, 9.995,
          99.95, 995, -0.0625, 1234.5, 45.55, 0.00045, 1.5e-5, 2.5e10, 6.0221e23, 1e-300,
          4.35, 8.345, 0.015, 0.035, 1.45, -2.55, 0.995, 999.5, 9.9949, 123456789.5, 1e15 + 0.5,
          0.1 + 0.2, 1 / 3.0, 2 / 3.0, 1.7976931348623157e308]
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('scientific')
r = 0
for f in formats:
    style = xlwt.easyxf(num_format_str=f)
    for v in values:
        ws.write(r, 0, f)
        ws.write(r, 1, 'n:' + repr(float(v)))
        ws.write(r, 2, v, style)
        r += 1
wb.save(sys.argv[1])
PY

soffice --headless -env:UserInstallation=file://$tmp/lo-prof \
    --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true' \
    --outdir "$tmp" "$tmp/scientific.xls" >/dev/null 2>&1
cp "$tmp/scientific.csv" "$here/scientific.csv"
