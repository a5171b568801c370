#!/bin/sh
# The first open of a workbook in a fresh process, ours against the peers, measured as whole
# processes side by side by hyperfine (every run a new process; the file itself is in the
# page cache after the warm-up run, as it is when a teacher opens a file just saved):
#  - the 65,536 x 10 workbook opened and every cell value read: xls_first_open, against
#    python3-xlrd (open_workbook and row_values of every row) and xls2csv; once as xlwt wrote
#    it and once as LibreOffice saves the same content (its workbook stream lies in the file
#    in several pieces); and, where ssconvert is installed, once as Gnumeric saves it;
#  - the 65,536 x 5 workbook imported into a hidden grid: xls_first_import, against
#    python3-xlrd with formatting info; once as xlwt wrote it and once as LibreOffice saves it.
# Last come the medians of every comparison and the ratios of the peers to ours.
# Usage: bench/first_open.sh BUILD_DIR [RUNS]
set -e
build=${1:?usage: first_open.sh BUILD_DIR [RUNS]}
runs=${2:-10}
read="$build/bench/xls_first_open"
import="$build/bench/xls_first_import"
tmp=${TMPDIR:-/tmp}
ten="$tmp/zv_workbook_bench_65536x10.xls"
ten_lo="$tmp/zv_workbook_bench_65536x10_lo.xls"
ten_gn="$tmp/zv_workbook_bench_65536x10_gn.xls"
five="$tmp/zv_xls_import_bench_65536x5.xls"
five_lo="$tmp/zv_xls_import_bench_65536x5_lo.xls"

[ -f "$ten" ] || /usr/bin/python3 - "$ten" <<'PY'
import sys, datetime, xlwt
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('rows')
date = xlwt.easyxf(num_format_str='yyyy-mm-dd')
status = ['\uc7ac\ud559', '\uc7ac\ud559\uc544\ub2d8', '\uc804\ucd9c', '\ud734\ud559']
day = datetime.date(2026, 3, 2)
for r in range(65536):
    ws.write(r, 0, '\ud559\uc0dd %d' % r)
    ws.write(r, 1, r)
    ws.write(r, 2, r * 3 + 1)
    ws.write(r, 3, r / 7.0)
    ws.write(r, 4, status[r % 4])
    ws.write(r, 5, r % 2 == 0)
    ws.write(r, 6, r * 0.25 - 100)
    ws.write(r, 7, day + datetime.timedelta(days=r % 365), date)
    ws.write(r, 8, '\ubc18 %d' % (r % 12))
    ws.write(r, 9, -r)
wb.save(sys.argv[1])
PY
if [ ! -f "$ten_lo" ]; then
    work=$(mktemp -d)
    soffice --headless "-env:UserInstallation=file://$work/profile" --convert-to xls --outdir "$work" "$ten" >/dev/null 2>&1
    mv "$work/$(basename "$ten")" "$ten_lo"
    rm -rf "$work"
fi
if [ ! -f "$ten_gn" ] && command -v ssconvert >/dev/null; then
    ssconvert -T Gnumeric_Excel:excel_biff8 "$ten" "$ten_gn.part" >/dev/null 2>&1 && mv "$ten_gn.part" "$ten_gn"
fi
[ -f "$five" ] || /usr/bin/python3 - "$five" <<'PY'
import sys, datetime, xlwt
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('rows')
two = xlwt.easyxf(num_format_str='0.00')
date = xlwt.easyxf(num_format_str='yyyy-mm-dd')
day = datetime.date(2026, 3, 2)
for r in range(65536):
    ws.write(r, 0, '\ud559\uc0dd %d' % r)
    ws.write(r, 1, r)
    ws.write(r, 2, r / 7.0, two)
    ws.write(r, 3, day + datetime.timedelta(days=r % 365), date)
    ws.write(r, 4, '\ubc18 %d' % (r % 12))
wb.save(sys.argv[1])
PY
if [ ! -f "$five_lo" ]; then
    work=$(mktemp -d)
    soffice --headless "-env:UserInstallation=file://$work/profile" --convert-to xls --outdir "$work" "$five" >/dev/null 2>&1
    mv "$work/$(basename "$five")" "$five_lo"
    rm -rf "$work"
fi

xlrd="import sys, xlrd; b = xlrd.open_workbook(sys.argv[1], formatting_info=sys.argv[2] == '1'); s = b.sheet_by_index(0); [s.row_values(r) for r in range(s.nrows)]"

# Each comparison is also kept as JSON: the medians and their ratios are printed at the end,
# as a run on a shared machine has outliers that move a mean.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
compare() {
    name=$1
    shift
    hyperfine -N --warmup 1 --runs "$runs" --export-json "$out/$name.json" "$@"
}
compare open -n ours "$read $ten" \
    -n xlrd "/usr/bin/python3 -c \"$xlrd\" $ten 0" \
    -n xls2csv "/usr/bin/xls2csv $ten"
compare open-lo -n ours-lo "$read $ten_lo" \
    -n xlrd-lo "/usr/bin/python3 -c \"$xlrd\" $ten_lo 0" \
    -n xls2csv-lo "/usr/bin/xls2csv $ten_lo"
if [ -f "$ten_gn" ]; then
    compare open-gn -n ours-gn "$read $ten_gn" \
        -n xlrd-gn "/usr/bin/python3 -c \"$xlrd\" $ten_gn 0" \
        -n xls2csv-gn "/usr/bin/xls2csv $ten_gn"
fi
compare import -n ours-grid "$import $five" \
    -n xlrd-formatting "/usr/bin/python3 -c \"$xlrd\" $five 1"
compare import-lo -n ours-grid-lo "$import $five_lo" \
    -n xlrd-formatting-lo "/usr/bin/python3 -c \"$xlrd\" $five_lo 1"

/usr/bin/python3 - "$out" <<'PY'
import json, os, sys
print("\nmedians (ms); each peer against the first command of its run")
for name in ["open", "open-lo", "open-gn", "import", "import-lo"]:
    path = os.path.join(sys.argv[1], name + ".json")
    if not os.path.exists(path):
        continue
    results = json.load(open(path))["results"]
    ours = results[0]
    line = "%-10s %s %.1f" % (name, ours["command"], ours["median"] * 1e3)
    for peer in results[1:]:
        line += ", %s %.1f (%.1fx)" % (peer["command"], peer["median"] * 1e3, peer["median"] / ours["median"])
    print(line)
PY
