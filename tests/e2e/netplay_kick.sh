#!/usr/bin/env bash
# The inactivity kick under Xvfb: a real client A that never flies, the real
# `quorvex --server` (at its real pace: the 30 s restart countdown leaves time to
# look at the end screen on a busy machine) and a scripted captain C
# (quorvex_protocol_client) that reports a "SHIP" every second and wins twice. A
# starts every game of the server with the test layout's three clues
# (QUORVEX_TEST_LAYOUT=clues, network form; after the kick the layout only starts it
# away from aliens) and its chat panel echoed (QUORVEX_TEST_CHAT_ECHO).
#
# A chooses "Start Network Game" and its map shows the clues' ruled-out ground. C
# wins: A shows "X has won the game!" and the end screen, then the next game starts
# without the menu. A sent one "SHIP" in that game, for its start, and none since, so
# at C's second win the server's next game kicks it: A shows "You have been kicked
# from the server (Reason: Inactivity)" and "Switching to single player local game.",
# a local prize with its announcement, its map without the old clues, and it plays on
# locally (the pause works). C is told "X has been kicked for inactivity." and "PART".
# The PNGs stay in e2e-output/netplay_kick/.
set -u
QUORVEX=$1
X11_CLOSE=$2
PROTOCOL_CLIENT=$3
. "$(dirname "$0")/lib/xvfb.sh"

SCALE=1
MAP=480x480+0+0
MINIMAP=160x160+640+0
VEIL='b > 40 && r < 40 && g < 40'
# The clues' tint over the galaxy view's black (as the clue map script reads it).
TINTED='r > g + 40 && r > b + 40'

start_xvfb
start_server $SCALE
join_captain
c_id=$C_ID
c_name=$C_NAME

# ---- The join, with the clues of the server's prize ----
join_client A 0 0 QUORVEX_TEST_LAYOUT=clues QUORVEX_TEST_CHAT_ECHO=1
a_name=$JOINED_NAME
a_id=$JOINED_ID
wait_log 20 '^Test layout: clues of the three races' >/dev/null
wait_announcements 1
echo "A: $a_name (id $a_id); C: $c_name (id $c_id)"
wait_game 30
wait_for 20 kick_clues $MAP "$TINTED" 5000

# ---- C wins; the next game starts without the menu ----
captain send VICT
wait_chat 20 "$c_name has won the game!" >/dev/null
wait_for 20 kick_end $MAP "$VEIL" 20000
wait_text 20 kick_end 400x300+40+90
wait_announcements 2
wait_for 30 kick_next 40x40+430+430 "!($VEIL)" 1500
wait_for 20 kick_next $MAP "$TINTED" 5000
[ "$(grep -c '^Test layout: clues of the three races' "$GAME_LOG")" -eq 2 ] ||
    fail "the next game did not bring its own clues"

# ---- C wins again: the server's next game kicks A, which never flew ----
captain send VICT
wait_chat 20 "$c_name has won the game!" >/dev/null
wait_chat 60 'You have been kicked from the server \(Reason: Inactivity\)' >/dev/null
wait_chat 10 'Switching to single player local game\.' >/dev/null
wait_log 20 '^Test layout: local game after a kick, start ' >/dev/null
wait_captain 10 "^< BROA $a_name has been kicked for inactivity\\.\$" >/dev/null
wait_captain 10 "^< PART $a_id\$" >/dev/null
# The local game's own prize, announced once after the kick.
wait_announcements 3
[ "$(chat_count "$ANNOUNCEMENT")" -eq 3 ] || fail "the local prize was announced more than once"
kicked=$(chat_messages | grep -n -m1 -E '^You have been kicked' | cut -d: -f1)
last=$(chat_messages | grep -n -E "^($ANNOUNCEMENT)\$" | tail -n 1 | cut -d: -f1)
[ "$last" -gt "$kicked" ] || fail "no prize announcement after the kick"

# Local play: the map without the old game's clues (nor the end screen's veil), the
# ship on the minimap, and the pause, which a network game refuses.
wait_for 30 kicked $MAP "!($VEIL)" 200000
wait_game 20
wait_steady 20 kicked 320x184+480+160 >/dev/null
tinted=$(count_pixels "$E2E_OUT/kicked.png" $MAP "$TINTED")
[ "$tinted" -lt 500 ] || fail "the old game's clues are still on the map ($tinted tinted pixels)"
[ "$(count_pixels "$E2E_OUT/kicked.png" $MINIMAP "$(colour_test "$a_id")")" -gt 10 ] ||
    fail "A's ship is not on its minimap"
captain send TALK after the kick
wait_captain 10 '^< TALK [0-9]+ after the kick$' >/dev/null
pause_freezes kicked_paused
[ "$(chat_count 'Pause not available in Network Game\.')" -eq 0 ] || fail "the pause was refused after the kick"
[ "$(chat_count "$c_name> after the kick")" -eq 0 ] || fail "A still hears the server after the kick"

close_cleanly A
stop_captain
stop_server
echo "inactivity kick passed: $E2E_OUT/kick_{clues,end,next}.png, kicked.png ($tinted tinted), kicked_paused_{paused,playing}.png"
