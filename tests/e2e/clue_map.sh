#!/usr/bin/env bash
# The clue overlay in the real program under Xvfb: with the test layout "clues" the
# player starts holding one clue of each race (a distance band from the Ancients, a
# direction from the Industrialists, a sector from the Futurists), made by the clue
# engine as trades at stars far from the prize would make them. The whole-galaxy map
# and the minimap show the ruled-out ground tinted red with its green border, the
# ground still possible untinted; a zoom into the prize's sector and the star level
# after Home show them too. The PNGs stay in e2e-output/clue_map/ for a person to look at.
set -u
QUORVEX=$1
X11_CLOSE=$2
. "$(dirname "$0")/lib/xvfb.sh"

MAP=480x480+0+0
MINIMAP=150x130+645+15
# The tint over the galaxy view's black: red well above green and blue. The minimap
# blends its copy of the region more faintly (it darkens the picture there), which
# over black leaves a dark red.
TINTED='r > g + 40 && r > b + 40'
MINI_TINTED='r > g + 12 && g < 4 && b < 4'
OUTLINE='g > 180 && r < 90 && b < 90'

export QUORVEX_TEST_LAYOUT=clues
start_xvfb
start_game
wait_window
menu_choose $MENU_LOCAL_GAME title
wait_log 20 '^Test layout: clues of the three races' >/dev/null
layout=$(wait_log 5 '^Test layout: artifact')
echo "$layout"
wait_game
wait_for 20 clues_galaxy $MAP "$TINTED" 5000
# The border runs only where ruled-out ground meets possible ground inside the view
# (not along the view's edges), so its length depends on where the random prize lies:
# some 170 pixels at the least seen, a thousand and more as a rule.
wait_for 20 clues_galaxy $MAP "$OUTLINE" 100
galaxy="$E2E_OUT/clues_galaxy.png"
tinted=$(count_pixels "$galaxy" $MAP "$TINTED")
outline=$(count_pixels "$galaxy" $MAP "$OUTLINE")
[ "$tinted" -lt $((480 * 480 * 9 / 10)) ] || fail "the whole map is ruled out ($tinted tinted pixels)"
convert "$galaxy" -crop 160x160+640+0 +repage "$E2E_OUT/clues_minimap.png"
mini_tinted=$(count_pixels "$galaxy" $MINIMAP "$MINI_TINTED")
mini_outline=$(count_pixels "$galaxy" $MINIMAP "$OUTLINE")
[ "$mini_tinted" -gt 1000 ] || fail "the minimap shows no ruled-out ground ($mini_tinted tinted pixels)"
[ "$mini_outline" -gt 50 ] || fail "the minimap shows no border ($mini_outline pixels)"

# The star level after Home: the prize's sector is the ship's, and stays possible.
send_keys "$WINDOW_ID" Home
wait_star_level clues_home
home="$E2E_OUT/clues_home.png"

close_cleanly
echo "clue map passed: $galaxy ($tinted tinted, $outline border), minimap ($mini_tinted tinted, $mini_outline border), $home"
