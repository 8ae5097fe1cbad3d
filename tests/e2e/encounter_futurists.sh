#!/usr/bin/env bash
# An encounter with the Futurists in the real program under Xvfb: hail, offer, trade,
# shop, sale, upgrade (lib/encounter.sh). One race a script: both together outlast
# the time limit of a script on a busy machine.
. "$(dirname "$0")/lib/encounter.sh" "$@"
encounter_script 2 futurists
