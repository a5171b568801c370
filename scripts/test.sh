#!/usr/bin/env bash
# Installs what is missing, builds everything but the benchmarks and runs the tests headless.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# The benchmarks are left out: no test runs them.
ZV_BUILD_TARGETS=all "$root/scripts/build.sh"
cd "$root/build"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j "$(nproc)"
