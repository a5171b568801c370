#!/bin/bash
# One fuzz round in one command: every target (or those named) for SECONDS each, JOBS at a
# time, each with its options and corpus (fuzz/options/<target>.options). The committed
# corpora are only read: what a round finds new goes to OUT/<target>/corpus, findings to
# OUT/<target>/ (crash-*, leak-*, timeout-*, oom-*), the log to OUT/<target>/log. Builds the
# targets first (clang; the build folder is configured when it has no cache yet).
#
#   fuzz/run.sh [-t SECONDS] [-j JOBS] [-b BUILD] [-o OUT] [-n] [-r] [TARGET...]
#     -t seconds per target (60)    -j targets at a time (2)
#     -b build folder (build-fuzz)  -o output folder (BUILD/fuzz-round)
#     -n do not build, run what is there
#     -r go on from the corpus an earlier round left in OUT (its findings and logs are kept
#        as OUT/<target>/earlier/)
#
# Prints one line per target: executions, coverage (edges, features), the corpus it ended
# with and its findings; exits 1 when any target found something.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
seconds=60 jobs=2 build="$source_dir/build-fuzz" out="" make=1 resume=0
while getopts "t:j:b:o:nr" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    b) build=$(realpath -m "$OPTARG") ;;
    o) out=$(realpath -m "$OPTARG") ;;
    n) make=0 ;;
    r) resume=1 ;;
    *) sed -n '2,17p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
out=${out:-$build/fuzz-round}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$here"/options/*.options; do targets+=("$(basename "$f" .options)"); done
fi

if [ $make = 1 ]; then
  if [ ! -f "$build/CMakeCache.txt" ]; then
    # Line tables only: symbolized reports at a fraction of the compile time of full debug data.
    CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
      "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
      -DZV_BUILD_FUZZERS=ON -DZV_BUILD_TESTS=OFF -DZV_BUILD_BENCHMARKS=OFF >/dev/null || exit 2
  fi
  ninja -C "$build" "${targets[@]}" >/dev/null || { echo "build failed: ninja -C $build ${targets[*]}"; exit 2; }
fi

# The value of key in an options file's section.
option() { sed -n "/^\[$2\]/,/^\[/p" "$1" | sed -n "s/^$3 *= *//p" | head -1; }

run_one() {
  local t=$1 opts="$here/options/$1.options" dir="$out/$1"
  if [ "$resume" = 1 ] && [ -d "$dir/corpus" ]; then
    mkdir -p "$dir/earlier"
    find "$dir" -maxdepth 1 -type f -exec mv {} "$dir/earlier/" \;
  else
    rm -rf "$dir"
  fi
  mkdir -p "$dir/corpus"
  local flags=() key value
  while IFS='=' read -r key value; do
    key=$(echo "$key" | tr -d ' ') value=$(echo "$value" | tr -d ' ')
    [ -n "$key" ] && flags+=("-$key=$value")
  done < <(sed -n '/^\[libfuzzer\]/,/^\[/p' "$opts" | grep '=')
  local corpus="$here/$(option "$opts" corpus folder)"
  # Qt draws headless; fontconfig's caches live to the end of the process (lsan.supp).
  (cd "$dir" && QT_QPA_PLATFORM=offscreen LSAN_OPTIONS=suppressions="$here/lsan.supp" \
     timeout -k 10 $((seconds + 300)) "$build/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 \
     -artifact_prefix="$dir/" "${flags[@]}" "$dir/corpus" "$corpus" >"$dir/log" 2>&1)
  echo $? >"$dir/status"
}
export -f run_one option
export here out build seconds resume

missing=()
ready=()
for t in "${targets[@]}"; do
  if [ ! -f "$here/options/$t.options" ]; then echo "$t: no options file fuzz/options/$t.options"; exit 2; fi
  if [ -x "$build/fuzz/$t" ]; then ready+=("$t"); else missing+=("$t"); fi
done
printf '%s\n' "${ready[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

found=0
printf '%-24s %12s %8s %8s %8s  %s\n' target runs edges features corpus findings
for t in "${targets[@]}"; do
  dir="$out/$t"
  if [ ! -f "$dir/log" ]; then printf '%-24s not built\n' "$t"; found=1; continue; fi
  # A resumed round counts the executions of the earlier part too.
  runs=$(cat "$dir/log" "$dir/earlier/log" 2>/dev/null | sed -n 's/^stat::number_of_executed_units: *//p' |
         awk '{n += $1} END {if (NR) print n}')
  last=$(grep -E '^#[0-9]+' "$dir/log" | grep 'cov:' | tail -1)
  edges=$(echo "$last" | sed -n 's/.*cov: \([0-9]*\).*/\1/p')
  features=$(echo "$last" | sed -n 's/.*ft: \([0-9]*\).*/\1/p')
  corpus=$(echo "$last" | sed -n 's/.*corp: \([0-9]*\).*/\1/p')
  findings=$(cd "$dir" && ls . earlier 2>/dev/null | grep -E '^(crash|leak|timeout|oom)-' | tr '\n' ' ')
  status=$(cat "$dir/status" 2>/dev/null)
  if [ -z "$findings" ] && [ "$status" != 0 ]; then findings="exit $status (see $dir/log)"; fi
  [ -n "$findings" ] && found=1
  printf '%-24s %12s %8s %8s %8s  %s\n' "$t" "${runs:--}" "${edges:--}" "${features:--}" "${corpus:--}" "${findings:-none}"
done
exit $found
