#!/bin/sh
# The first read of an .xlsx in a fresh process, measured as whole processes by hyperfine:
# the engine's own reader (xls_first_import: the grid import the staging reads with) against
# the converter it replaces for such files (LibreOffice headless with a new profile, as every
# import started it), on the 40-pupil sheet and the 65,536 rows that xlsx_bench writes.
# Usage: bench/xlsx_first_open.sh BUILD_DIR [RUNS]
set -e
build=${1:?usage: xlsx_first_open.sh BUILD_DIR [RUNS]}
runs=${2:-3}
tmp=${TMPDIR:-/tmp}
# The benchmark writes its files on its first run.
"$build/bench/xlsx_bench" --benchmark_filter=BM_EngineReadsXlsx/40 --benchmark_min_time=0.01 >/dev/null
"$build/bench/xlsx_bench" --benchmark_filter=BM_EngineReadsXlsx/65536 --benchmark_min_time=0.01 >/dev/null
for size in 40x12 65536x6; do
  file="$tmp/zv_xlsx_bench_$size.xlsx"
  out="$tmp/zv_xlsx_first_open"
  hyperfine --warmup 1 --runs "$runs" \
    -n "engine $size" "$build/bench/xls_first_import $file" \
    -n "converter $size" "rm -rf $out && soffice -env:UserInstallation=file://$out/profile --headless --norestore --convert-to 'xls:MS Excel 97' --outdir $out/out $file >/dev/null 2>&1"
  rm -rf "$out"
done
