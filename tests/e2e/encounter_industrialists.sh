#!/usr/bin/env bash
# An encounter with the Industrialists in the real program under Xvfb: hail, offer, trade,
# shop, sale, upgrade (lib/encounter.sh). One race a script: both together outlast
# the time limit of a script on a busy machine.
set -u
QUORVEX=$1
X11_CLOSE=$2
. "$(dirname "$0")/lib/xvfb.sh"
. "$(dirname "$0")/lib/encounter.sh"

start_xvfb
encounter 1 industrialists
echo "encounter passed: e2e-output/industrialists_*.png"
