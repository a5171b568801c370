#!/usr/bin/env bash
# Installs what is missing, builds the program folder and starts the program in it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$root/build/program"
exec ./zevuvirovuv "$@"
