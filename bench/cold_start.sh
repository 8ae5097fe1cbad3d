#!/usr/bin/env bash
# The client's start-up on a private Xvfb: the phases inside one process
# (`quorvex_bench --startup`), then the cold start of the real program, three runs
# (`quorvex_bench --cold-start`). Run from the build directory:
#     bash ../bench/cold_start.sh [path-to-quorvex_bench]
set -u
BENCH=${1:-./quorvex_bench}
. "$(dirname "$0")/../tests/e2e/lib/xvfb.sh"
start_xvfb
SDL_VIDEODRIVER=x11 "$BENCH" --startup
"$BENCH" --cold-start "$(dirname "$BENCH")/quorvex" 3
