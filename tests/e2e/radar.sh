#!/usr/bin/env bash
# The radar in the real program under Xvfb at three Radar levels (the test layout
# "radar L" with an artifact star beside the start star), at the star level after
# Home: level 1 sweeps a wide blue wedge; level 5 aims its wedge at the cursor once a
# click has put the cursor on the artifact star, turns the wedge's colour for the
# find and rings the star with ripples; level 9 sends out the pulse ring and marks
# every artifact star with its rarity in yellow. The PNGs stay in e2e-output/radar/ for a
# person to look at.
set -u
QUORVEX=$1
X11_CLOSE=$2
. "$(dirname "$0")/lib/xvfb.sh"

MAP=480x480+0+0
# The wedge over black once it found an artifact: its green lit (cyan, or grey when
# it found aliens as well); the plain and the aliens' wedges keep green dark.
FOUND='g > 40 && g < 90 && b > 40 && b < 90'
# The ripples around a found star, and level 9's yellow marks.
RIPPLE='g > 90 && b > 90 && r > 40 && r < 100'
YELLOW='r > 90 && g > 90 && b < 40'

# start_at LEVEL: a local game with the Radar at LEVEL, at the star level after Home;
# sets AX AY to the artifact star's pixel and ANAME to its name.
start_at() {
    local level=$1 layout
    QUORVEX_TEST_LAYOUT="radar $level" start_game
    wait_window
    menu_choose $MENU_LOCAL_GAME title
    layout=$(wait_log 20 '^Test layout: artifact')
    echo "radar $level: $layout"
    read -r ANAME AX AY <<<"$(echo "$layout" | sed 's/.*artifact \(.*\) at \([0-9]*\) \([0-9]*\), prize.*/\1 \2 \3/')"
    wait_game
    send_keys "$WINDOW_ID" Home
}

stop() {
    close_cleanly
}

start_xvfb

start_at 1
wait_star_level radar_1
one=$(count_pixels "$E2E_OUT/radar_1.png" $MAP "$RADAR_WEDGE")
stop

# One click puts the cursor on the artifact star (a second would fly there).
start_at 5
wait_star_level radar_5_home
pick_star "$AX" "$AY" "$ANAME"
wait_for 20 radar_5 $MAP "$FOUND" 1000
wait_for 5 radar_5 60x60+$((AX - 30))+$((AY - 30)) "$RIPPLE" 10
stop

# The ring's blue, then the rarity mark beside the artifact star (at x + 10, y - 20)
# and its race letter (at x - 20, y - 20).
start_at 9
wait_star_level radar_9
wait_for 10 radar_9 40x24+$((AX + 8))+$((AY - 22)) "$YELLOW" 15
wait_for 10 radar_9 14x24+$((AX - 22))+$((AY - 22)) "$YELLOW" 10
nine=$(count_pixels "$E2E_OUT/radar_9.png" $MAP "$RADAR_WEDGE")
stop
echo "radar passed: level 1 wedge $one pixels; level 5 aimed, found and rippled; level 9 ring $nine pixels with marks"
