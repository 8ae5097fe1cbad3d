#!/usr/bin/env bash
# A whole local game in the real program, played by key and mouse events under Xvfb,
# with the test layout (QUORVEX_TEST_LAYOUT) that puts an artifact star and the prize
# in the start star's sector: the title menu's local game, Home, fly to the artifact
# star (the arrival scrolls into the chat panel, the icon appears in the hold), Escape
# and n (the quit box, then play on), p (the picture freezes) and p again, fly to the
# prize (the end screen types out its text), Return (the menu again), a second local
# game, close. The PNGs stay in e2e-output/ for a person to look at.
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
numbers='s/.* at \([0-9]*\) \([0-9]*\), prize .* at \([0-9]*\) \([0-9]*\)$/\1 \2 \3 \4/'
read -r ax ay px py <<<"$(echo "$layout" | sed "$numbers")"
echo "$layout"
wait_game
sleep 1

start=$(shoot start)
# The empty hold of capacity 1: one grey square in slot 0 (window 489..503, 371..385).
[ "$(count_pixels "$start" 15x15+489+371 "$GREY")" -eq 225 ] || fail "no empty slot in the hold at the start"
chat_start=$(count_pixels "$start" 320x184+480+160 "$LIT")

send_keys "$WINDOW_ID" Home
wait_star_level home
fly_to "$ax" "$ay"
# Arrived: the artifact's icon covers the grey square.
wait_for 60 arrived 15x15+489+371 "!($GREY)" 200
sleep 3
arrived=$(shoot arrived)
chat_arrived=$(count_pixels "$arrived" 320x184+480+160 "$LIT")
[ "$chat_arrived" -gt "$chat_start" ] || fail "no new line in the chat panel ($chat_start, then $chat_arrived lit)"

send_keys "$WINDOW_ID" Escape
sleep 1
quit=$(shoot quit)
[ "$(count_pixels "$quit" 300x1+90+190 "$WHITE")" -eq 300 ] || fail "no quit box frame at y 190"
[ "$(count_pixels "$quit" 1x100+389+190 "$WHITE")" -eq 100 ] || fail "no quit box frame at x 389"
[ "$(count_pixels "$quit" 234x18+123+231 "$WHITE")" -gt 300 ] || fail "no question in the quit box"
[ "$(count_pixels "$quit" 298x98+91+191 'r + g + b == 0')" -eq 0 ] || fail "black pixels in the quit box"
send_keys "$WINDOW_ID" n
sleep 1

# Paused: the markers stop turning; nothing is drawn until p comes again.
send_keys "$WINDOW_ID" p
sleep 1
paused1=$(shoot paused1)
sleep 1
paused2=$(shoot paused2)
compare -metric AE "$paused1" "$paused2" null: 2>/dev/null || fail "the picture changed while paused"
send_keys "$WINDOW_ID" p
sleep 1
playing=$(shoot playing)
compare -metric AE "$paused2" "$playing" null: 2>/dev/null && fail "the picture stood still after the pause"

fly_to "$px" "$py"
wait_for 60 won 40x40+430+430 "$VEIL" 1000
sleep 4
won=$(shoot won)
text=$(count_pixels "$won" 400x300+40+90 "$WHITE")
[ "$text" -gt 1000 ] || fail "the end screen shows little text ($text white pixels)"

send_keys "$WINDOW_ID" Return
# A local game returns to the menu: its items where the map and the end screen were.
wait_for 20 menu_again 250x160+300+300 "$WHITE" 300
menu=$(shoot menu_again)
[ "$(count_pixels "$menu" 40x40+430+430 "$VEIL")" -lt 100 ] || fail "the end screen stayed after Return"
menu_choose $MENU_LOCAL_GAME
wait_game
sleep 1
next=$(shoot next_game)
[ "$(count_pixels "$next" 15x15+489+371 "$GREY")" -eq 225 ] || fail "the next game's hold is not empty"

close_and_wait "$WINDOW_ID" 5
[ "$GAME_STATUS" = "0" ] || fail "the game exited with status $GAME_STATUS"
echo "whole game passed: $start $arrived $quit $paused1 $playing $won $menu $next"
