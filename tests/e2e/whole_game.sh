#!/usr/bin/env bash
# A whole local game in the real program, played by key and mouse events under Xvfb,
# with the test layout (QUORVEX_TEST_LAYOUT) that puts an artifact star and the prize
# in the start star's sector: the title menu's local game, Home, fly to the artifact
# star (the arrival scrolls into the chat panel, the icon appears in the hold), Escape
# and n (the quit box, then play on), p (the picture freezes) and p again, fly to the
# prize (the end screen types out its text), Return (the menu again), a second local
# game, close. The PNGs stay in e2e-output/whole_game/ for a person to look at.
set -u
QUORVEX=$1
X11_CLOSE=$2
. "$(dirname "$0")/lib/xvfb.sh"

GREY='r > 66 && r < 86 && g > 66 && g < 86 && b > 66 && b < 86'
LIT='r + g + b > 300'
WHITE='r > 240 && g > 240 && b > 240'
VEIL='b > 40 && r < 40 && g < 40'

export QUORVEX_TEST_LAYOUT=1
start_xvfb
start_game
wait_window
menu_choose $MENU_LOCAL_GAME title
layout=$(wait_log 20 '^Test layout: artifact')
fields='s/.*artifact \(.*\) at \([0-9]*\) \([0-9]*\), prize \(.*\) at \([0-9]*\) \([0-9]*\)$/\1 \2 \3 \4 \5 \6/'
read -r aname ax ay pname px py <<<"$(echo "$layout" | sed "$fields")"
echo "$layout"
wait_game
# The empty hold of capacity 1: one grey square in slot 0 (window 489..503, 371..385).
wait_for 20 start 15x15+489+371 "$GREY" 225
start=$E2E_OUT/start.png
chat_start=$(count_pixels "$start" 320x184+480+160 "$LIT")

send_keys "$WINDOW_ID" Home
wait_star_level home
fly_to "$ax" "$ay" "$aname"
# Arrived: the artifact's icon covers the grey square.
wait_for 60 arrived 15x15+489+371 "!($GREY)" 200
# ...and the arrival's lines scroll into the chat panel.
wait_for 60 arrived 320x184+480+160 "$LIT" $((chat_start + 1))
arrived=$E2E_OUT/arrived.png

send_keys "$WINDOW_ID" Escape
wait_for 20 quit 300x1+90+190 "$WHITE" 300
quit=$E2E_OUT/quit.png
[ "$(count_pixels "$quit" 1x100+389+190 "$WHITE")" -eq 100 ] || fail "no quit box frame at x 389"
[ "$(count_pixels "$quit" 234x18+123+231 "$WHITE")" -gt 300 ] || fail "no question in the quit box"
[ "$(count_pixels "$quit" 298x98+91+191 'r + g + b == 0')" -eq 0 ] || fail "black pixels in the quit box"
send_keys "$WINDOW_ID" n
# The box goes; the map is drawn where its frame was.
wait_for 20 resumed 300x1+90+190 "!($WHITE)" 150

# Paused: the markers stop turning; nothing is drawn until p comes again. Once two
# shots agree the pause has begun; a second later the picture must still be the same.
send_keys "$WINDOW_ID" p
wait_steady 20 paused1 480x480+0+0
paused1=$E2E_OUT/paused1.png
sleep 1
paused2=$(shoot paused2)
compare -metric AE "$paused1" "$paused2" null: 2>/dev/null || fail "the picture changed while paused"
send_keys "$WINDOW_ID" p
wait_change 20 playing "$paused2" 800x480+0+0
playing=$E2E_OUT/playing.png

fly_to "$px" "$py" "$pname"
wait_for 60 won 40x40+430+430 "$VEIL" 1000
# The end screen types its text out over the veil.
wait_for 60 won 400x300+40+90 "$WHITE" 1000
won=$E2E_OUT/won.png

send_keys "$WINDOW_ID" Return
# A local game returns to the menu: its items where the map and the end screen were.
wait_for 20 menu_again 250x160+300+300 "$WHITE" 300
menu=$(shoot menu_again)
[ "$(count_pixels "$menu" 40x40+430+430 "$VEIL")" -lt 100 ] || fail "the end screen stayed after Return"
menu_choose $MENU_LOCAL_GAME
wait_game
wait_for 20 next_game 15x15+489+371 "$GREY" 225
next=$E2E_OUT/next_game.png

close_cleanly
echo "whole game passed: $start $arrived $quit $paused1 $playing $won $menu $next"
