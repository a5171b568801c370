#!/bin/sh
# Makes formats.csv: a workbook of number formats x values written by python3-xlwt, saved
# by LibreOffice headless as CSV with every cell as shown. Each row holds the format text,
# the value (n: number, b: boolean, s: text) and LibreOffice's text of the value under the
# format. scientific.csv the same of exponent formats x values whose decimal digits lie
# close to a half (56.35 is stored as 56.350000000000001...). literals.csv the same of
# digits split by literals, elapsed seconds with fractions, fills and colour names in any
# letter case. Run from anywhere; writes beside this script.
set -e
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

/usr/bin/python3 - "$tmp" <<'PY'
import sys, xlwt
formats = [
    # the built-in texts
    '0', '0.00', '#,##0', '#,##0.00', '0%', '0.00%', '0.00E+00', '?/?', '# ??/??',
    'dd/mm/YYYY', 'DD-MMM-YY', 'DD-MMM', 'MMM-YY', 'h:mm AM/PM', 'h:mm:ss AM/PM',
    'hh:mm', 'hh:mm:ss', 'dd/mm/YYYY hh:mm',
    '#,##0 _$;-#,##0 _$', '#,##0 _$;[Red]-#,##0 _$',
    '#,##0.00 _$;-#,##0.00 _$', '#,##0.00 _$;[Red]-#,##0.00 _$',
    'mm:ss', '[h]:mm:ss', 'mm:ss,0', '##0.0E+0', '@',
    # more number and date texts
    '#,##0;[Red]-#,##0', '0;-0;"zero"', '0;-0', '0.0%', '#,##0.00 _$',
    'yyyy-mm-dd', 'yyyy"\ub144" m"\uc6d4" d"\uc77c"', '[$\u20a9-412]#,##0',
    '[$USD-409] #,##0.00', '[$USD]0', 'General', '# ?/?', '0.00;(0.00)',
    '"Total "0.0', '\\#0', '[Blue]0.00', '0.000', '#.##', '00000', '#,##0,',
    'yy/m/d', 'd-mmm', 'mmmm', 'h:mm', 'hh:mm:ss', 'h" h "mm" m"', 'mm/dd hh:mm',
    '0"\uc810"', '@"\uc810"', '0;;;@',
    'dddd, mmmm d, yyyy', 'ddd', 'yy', 'hh"\uc2dc" mm"\ubd84"', '0.0E+00', '(0.00)', '$#,##0.00',
    '0 "pts"', '[Red]0.00;[Blue]-0.00', '0.00;-0.00;"-"', '#,##0.000', '0.0%;-0.0%',
    'hh:mm:ss AM/PM', 'd/m/yy h:mm', 'yyyy-mm-dd hh:mm:ss', '[$-412]yyyy-mm-dd', 'm/d',
    # fractions of a second
    'mm:ss.0', 'hh:mm:ss.00', 'mm:ss.000', 'ss.00', 'h:mm:ss.0 AM/PM', 'yyyy-mm-dd hh:mm:ss.000',
    # General beside a sign or text, and a point with no digit before it
    'General;-General', 'General;[Red]-General', 'General"\uc810"', '"\ucd1d "General', '.00', '#.00', '.0#',
]
values = [0, 1, 10, 0.25, 3.14159, -3.14159, 1234.5678, -1234.5678, 0.5, 1234567.891,
          39873, 39873.75, 0.75, 30 / 86400.0, 0.0001234, 45000.999, 1e10, -5, -1234, 0.999,
          123456789012, 45000.5, True, 'abc']
scientific = ['0.00E+00', '0.0E+00', '0.000E+00', '0E+00', '0.00E+000']
near_halves = [56.35, 0.8745, 89.65, -30.85, 1.005, 2.675, 0.125, 1.125, 12.345, 0.0012345, 9.995,
               99.95, 995, -0.0625, 1234.5, 45.55, 0.00045, 1.5e-5, 2.5e10, 6.0221e23, 1e-300,
               4.35, 8.345, 0.015, 0.035, 1.45, -2.55, 0.995, 999.5, 9.9949, 123456789.5, 1e15 + 0.5,
               0.1 + 0.2, 1 / 3.0, 2 / 3.0, 1.7976931348623157e308]


def save(name, formats, values):
    wb = xlwt.Workbook(encoding='utf-8')
    ws = wb.add_sheet(name)
    r = 0
    for f in formats:
        style = xlwt.easyxf(num_format_str=f)
        for v in values:
            ws.write(r, 0, f)
            if isinstance(v, bool):
                ws.write(r, 1, 'b:%d' % v)
            elif isinstance(v, str):
                ws.write(r, 1, 's:' + v)
            else:
                ws.write(r, 1, 'n:' + repr(float(v)))
            ws.write(r, 2, v, style)
            r += 1
    wb.save('%s/%s.xls' % (sys.argv[1], name))


# digits split by escaped or quoted literals (postal codes, registration and phone numbers),
# elapsed seconds with fractions, fills, and colour names as LibreOffice writes them
literal_formats = [
    '000\\-000', '00"-"00', '000" "000', '000-0000', '#,##0" \uc6d0"', '0"."00', '000\\-0000\\-0000',
    '###\\-####', '000000\\-0000000', '00\\-00.00', '0.0"x"0', '#,##0\\-000', '"No. "000\\-000',
    '000\\-000;"neg "000\\-000', '0" "0" "0',
    '[ss].00', '[s].00', '[ss].0', '[mm]:ss.00', '[m]:ss.0', 'mm:ss.0', '[h]:mm:ss.00', '[ss]', '[s]',
    'General*-', '0*-', '*x0', '#,##0*.', '_-* #,##0_-;-* #,##0_-;_-* "-"_-;_-@_-',
    '[RED]0.00', '[red]0;[BLUE]-0', '[COLOR12]0', '[Color12]0.0',
    '-General', 'General"\uc810"', '.00',
]
literal_values = [123456, 1234, 1234567, 12345678901, -123456, 12, 0, 1.5, 123.456, 85, -85,
                  14.53 / 86400, 9.8 / 86400, 0.5 / 86400, 75.25 / 86400, 3725.678 / 86400]

save('formats', formats, values)
save('scientific', scientific, near_halves)
save('literals', literal_formats, literal_values)
PY

soffice --headless -env:UserInstallation=file://$tmp/lo-prof \
    --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true' \
    --outdir "$tmp" "$tmp/formats.xls" "$tmp/scientific.xls" "$tmp/literals.xls" >/dev/null 2>&1
cp "$tmp/formats.csv" "$tmp/scientific.csv" "$tmp/literals.csv" "$here/"
