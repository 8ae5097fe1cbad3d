#!/usr/bin/env bash
# Installs what is needed, builds the game and starts it from the build directory,
# where its assets are. `scripts/play.sh --server` starts the dedicated server.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVEX_TESTS=OFF -DQUORVEX_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target quorvex >/dev/null
cd "$build"
exec ./quorvex "$@"
