#!/bin/sh
# The first read of an .xlsx in a fresh process, measured as whole processes: at 40 pupils x
# 12 classes and at 65,536 rows x 6, the .xlsx as LibreOffice saves it and as openpyxl saves
# it, read by the engine through the imports' entry (xlsx_bench --staging: read once into
# the staging grid, cut into lines) and straight into the grid (--grid), against its .xls
# twin (LibreOffice saved both from one csv) read the same ways, against openpyxl's read-only
# reading of the same .xlsx, and against the converter it replaces (LibreOffice headless with
# a new profile, as every import started it). Each line: median wall time and mean processor
# time (user + system) from hyperfine, peak memory from /usr/bin/time -v.
# Usage: bench/xlsx_first_open.sh BUILD_DIR [RUNS]
set -e
build=$(cd "${1:?usage: xlsx_first_open.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-5}
tmp=${TMPDIR:-/tmp}/zv_xlsx_first_open
bench="$build/bench/xlsx_bench"
python=/usr/bin/python3
mkdir -p "$tmp/files"
cd "$tmp/files"

# A written-score list as the national system exports it: a title, the subject, a heading
# of classes, then one row per pupil with a score per class, every seventh an absence word.
$python - <<'PY'
import csv
def write(name, rows, cols):
    with open(name, 'w', newline='') as f:
        w = csv.writer(f)
        w.writerow(['2024 grade 1 written scores'])
        w.writerow(['subject: Korean'])
        w.writerow(['number'] + ['class %d' % c for c in range(1, cols)])
        for r in range(rows):
            w.writerow([r + 1] + ['absent' if (r + c) % 7 == 0 else '%d.5' % (50 + (r * 7 + c * 13) % 50)
                                  for c in range(1, cols)])
write('pupils40x12.csv', 40, 13)
write('rows65536x6.csv', 65533, 6)
PY
for base in pupils40x12 rows65536x6; do
  for kind in xls xlsx; do
    [ -f "$base.$kind" ] || soffice -env:UserInstallation=file://$tmp/profile --headless --norestore \
      --convert-to $kind "$base.csv" >/dev/null 2>&1
  done
  [ -f "${base}_openpyxl.xlsx" ] || $python -c "import openpyxl, sys; openpyxl.load_workbook(sys.argv[1]).save(sys.argv[2])" \
    "$base.xlsx" "${base}_openpyxl.xlsx"
done
cat > openpyxl_read.py <<'PY'
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
[list(r) for ws in wb for r in ws.iter_rows(values_only=True)]
PY

line() {  # name command...
  name=$1
  shift
  hyperfine -N --warmup 1 --runs "$runs" --export-json "$tmp/run.json" "$*" >/dev/null 2>&1
  peak=$(/usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p')
  $python - "$tmp/run.json" "$name" "$peak" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))['results'][0]
print('%-40s median %8.1f ms   cpu %8.1f ms   peak %7.1f MB' % (sys.argv[2], r['median'] * 1000,
      (r['user'] + r['system']) * 1000, int(sys.argv[3]) / 1024))
PY
}

for base in pupils40x12 rows65536x6; do
  echo "== $base"
  line "xls twin, imports' entry" "$bench" --staging "$base.xls"
  line "xlsx (LibreOffice), imports' entry" "$bench" --staging "$base.xlsx"
  line "xlsx (openpyxl), imports' entry" "$bench" --staging "${base}_openpyxl.xlsx"
  line "xls twin, grid" "$bench" --grid "$base.xls"
  line "xlsx (LibreOffice), grid" "$bench" --grid "$base.xlsx"
  line "xlsx (openpyxl), grid" "$bench" --grid "${base}_openpyxl.xlsx"
  line "openpyxl read-only, xlsx (LibreOffice)" $python openpyxl_read.py "$base.xlsx"
  line "openpyxl read-only, xlsx (openpyxl)" $python openpyxl_read.py "${base}_openpyxl.xlsx"
  if [ "${ZV_BENCH_CONVERTER:-0}" = 1 ]; then
    rm -rf "$tmp/conv"
    line "converter (soffice, new profile)" sh -c "rm -rf $tmp/conv && soffice -env:UserInstallation=file://$tmp/conv/profile --headless --norestore --convert-to 'xls:MS Excel 97' --outdir $tmp/conv/out $base.xlsx >/dev/null 2>&1"
  fi
done
