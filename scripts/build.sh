#!/usr/bin/env bash
# Configures and builds into ./build (Ninja, ccache when present): the program, the tests,
# the tools and the benchmarks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
# Line tables only: file and line in every trace at a fraction of full debug data's build
# time; configure a build of your own for a debugger's full view.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
  "$@" >/dev/null
# ZV_BUILD_TARGETS: what to build, by default everything with the benchmarks.
# shellcheck disable=SC2086
cmake --build build -j "$jobs" --target ${ZV_BUILD_TARGETS:-all benchmarks}
