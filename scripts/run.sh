#!/usr/bin/env bash
# Installs what is missing, builds the program folder and starts the program in it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# The program folder only: the tests and benchmarks are built by scripts/test.sh and build.sh.
ZV_BUILD_TARGETS=program "$root/scripts/build.sh"
cd "$root/build/program"
exec ./zevuvirovuv "$@"
