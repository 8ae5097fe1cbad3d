#!/usr/bin/env bash
# A network game under Xvfb between two real clients (A above, B below on one
# display), the real `quorvex --server` (at its real pace: the restart countdown
# leaves time to look at both end screens on a slow machine) and a scripted captain
# C (quorvex_protocol_client) that joined first and reports a "SHIP" every second.
# The test layout (QUORVEX_TEST_LAYOUT, network form) starts both clients in the
# prize's star-level sector, beside an artifact star; the server is started again
# until its first game has such a sector (the captain's tool asks the layout). The
# chat panels are read through QUORVEX_TEST_CHAT_ECHO.
#
# Each client chooses "Start Network Game": "You are Captain X.", "X has joined the
# game." or "X is already playing."; after Home each sees the other's ship in its
# colour on the map and the minimap, and B watches A's ship fly to the artifact star.
# Chat typed in one shows in both panels as "X> text", C's too. A takes the artifact;
# B flies there and finds nothing. A reaches the prize: both show "X has won the
# game!", the end screen and "Game will restart in N seconds.", and the server's next
# setup starts the next game in both without the menu. B leaves by Escape and y: A
# shows "X has left the game.", C gets "PART". Then the server's process is stopped,
# its connection open and silent: after 15 s of silence A shows "Lost Connection to
# server.  Switching to single player mode." and plays on locally (the pause works
# again); the server is ended after that. The PNGs stay in e2e-output/netplay/.
set -u
QUORVEX=$1
X11_CLOSE=$2
PROTOCOL_CLIENT=$3
E2E_SCREEN=1024x1000x24
. "$(dirname "$0")/lib/xvfb.sh"

SCALE=1
MAP=480x480+0+0
declare -A c_before
MINIMAP=160x160+640+0
SLOT0=15x15+489+371
GREY='r > 66 && r < 86 && g > 66 && g < 86 && b > 66 && b < 86'
WHITE='r > 200 && g > 200 && b > 200'
VEIL='b > 40 && r < 40 && g < 40'
# The info panel's rows of distance, fuel and time to the cursor star: shown while
# the ship is away from it.
DISTANCE_ROWS=150x30+485+108
# box X Y: the 19 x 19 area around a map pixel, where the ring of a ship standing
# there is drawn (its name begins to the right of it).
box() {
    echo "19x19+$(($1 - 9))+$(($2 - 9))"
}

# ship_at SHOT ID X Y: pixels of that player's colour around the map pixel.
ship_at() {
    count_pixels "$1" "$(box "$3" "$4")" "$(colour_test "$2")"
}

# The fields of a layout line: start x y, artifact name x y, prize name x y.
layout_fields() {
    echo "$1" | sed 's/.* at \([0-9]*\) \([0-9]*\), artifact \(.*\) at \([0-9]*\) \([0-9]*\), prize \(.*\) at \([0-9]*\) \([0-9]*\)$/\1 \2 \3 \4 \5 \6 \7 \8/'
}

start_xvfb

# A server whose first game has room for the layout (the server logs its first
# "ARTI" before anyone connects), then C joined to it.
for attempt in $(seq 1 200); do
    start_server $SCALE
    setup=$(sed -n 's/.*<< ARTI \(.*\)$/\1/p' "$E2E_OUT/server.log" | head -n 1)
    "$PROTOCOL_CLIENT" --layout-fits "$setup" >/dev/null && break
    stop_server
    [ "$attempt" -lt 200 ] || fail "no game of 200 servers had room for the layout"
done
echo "server ready after $attempt attempt(s): $setup"
join_captain
c_id=$C_ID
c_name=$C_NAME

# ---- The join ----
CLIENT_SETTINGS=(QUORVEX_TEST_LAYOUT=network QUORVEX_TEST_CHAT_ECHO=1)
join_client A 0 0 "${CLIENT_SETTINGS[@]}"
a_name=$JOINED_NAME
a_id=$JOINED_ID
a_layout=$(wait_log 20 '^Test layout: network start')
read -r asx asy aname ax ay pname px py <<<"$(layout_fields "$a_layout")"
wait_chat 20 "$c_name is already playing\\." >/dev/null
echo "A: $a_name (id $a_id), $a_layout"

join_client B 0 500 "${CLIENT_SETTINGS[@]}"
b_name=$JOINED_NAME
b_id=$JOINED_ID
b_layout=$(wait_log 20 '^Test layout: network start')
read -r bsx bsy baname bax bay bpname bpx bpy <<<"$(layout_fields "$b_layout")"
wait_chat 20 "$c_name is already playing\\." >/dev/null
wait_chat 20 "$a_name is already playing\\." >/dev/null
echo "B: $b_name (id $b_id), $b_layout"
[ "$aname $ax $ay $pname $px $py" = "$baname $bax $bay $bpname $bpx $bpy" ] || fail "the clients' layouts differ: $a_layout / $b_layout"
[ "$asx $asy" != "$bsx $bsy" ] || fail "both clients start at the same star"
use_client A
wait_chat 20 "$b_name has joined the game\\." >/dev/null

# After Home both look at the prize's sector: each sees the other at its start star.
for name in A B; do
    use_client $name
    wait_game
    send_keys "$WINDOW_ID" Home
    wait_star_level "join_$(echo $name | tr AB ab)"
done
use_client A
wait_for 10 join_a "$(box "$bsx" "$bsy")" "$(colour_test "$b_id")" 20
use_client B
wait_for 10 join_b "$(box "$asx" "$asy")" "$(colour_test "$a_id")" 20
# On the minimaps A and B share a pixel, where each one's own marker is on top; C's
# ship stands at the centre of the galaxy, then moves to the north-west.
for name in A B; do
    use_client $name
    wait_for 10 "join_$(echo $name | tr AB ab)" $MINIMAP "$(colour_test "$c_id")" 20
    c_before[$name]=$(centroid "$E2E_OUT/join_$(echo $name | tr AB ab).png" $MINIMAP "$(colour_test "$c_id")")
done
captain ships 1000 -25000 -25000
for name in A B; do
    use_client $name
    shot_name="minimap_$(echo $name | tr AB ab)"
    for i in $(seq 1 100); do
        shoot "$shot_name" >/dev/null
        read -r x0 y0 <<<"${c_before[$name]}"
        read -r x1 y1 _ <<<"$(centroid "$E2E_OUT/$shot_name.png" $MINIMAP "$(colour_test "$c_id")") 0"
        [ "$x1" != none ] && [ $((x0 - x1)) -gt 20 ] && [ $((y0 - y1)) -gt 20 ] && break
        [ "$i" -lt 100 ] || fail "$name's minimap did not show C's ship move (at ${c_before[$name]}, then $x1 $y1)"
        sleep 0.1
    done
done

# ---- Chat ----
use_client A
send_keys "$WINDOW_ID" t
type_text "hello from a"
send_keys "$WINDOW_ID" Return
use_client B
send_keys "$WINDOW_ID" t
type_text "hello from b"
send_keys "$WINDOW_ID" Return
captain send TALK greetings from the scripted captain
for name in A B; do
    use_client $name
    wait_chat 20 "$a_name> hello from a" >/dev/null
    wait_chat 20 "$b_name> hello from b" >/dev/null
    wait_chat 20 "$c_name> greetings from the scripted captain" >/dev/null
done
wait_captain 10 "^< TALK $a_id hello from a\$" >/dev/null
wait_captain 10 "^< TALK $b_id hello from b\$" >/dev/null
use_client A
wait_steady 10 chat_a 320x184+480+160 >/dev/null
use_client B
wait_steady 10 chat_b 320x184+480+160 >/dev/null

# ---- Plunder: A takes the artifact, B watches A fly and then finds nothing ----
use_client A
fly_to "$ax" "$ay" "$aname"
use_client B
# A's ship leaves its star in B's map and is still drawn, on its way or (on a slow
# machine, whose shots may miss the short flight) already at the artifact star.
for i in $(seq 1 120); do
    shot=$(shoot flight_b)
    if [ "$(ship_at "$shot" "$a_id" "$asx" "$asy")" -lt 5 ] &&
        [ "$(count_pixels "$shot" $MAP "$(colour_test "$a_id")")" -gt 20 ]; then
        [ "$(ship_at "$shot" "$a_id" "$ax" "$ay")" -lt 20 ] && echo "B saw A's ship on its way"
        break
    fi
    [ "$i" -lt 120 ] || fail "B never saw A's ship leave its start star"
    sleep 0.1
done
use_client A
wait_for 60 plunder_a $SLOT0 "!($GREY)" 200
found=$(wait_chat 10 "At .* you find '.*'!")
echo "A: $found"
plun=$(wait_captain 10 '^< PLUN [0-9]+$')
use_client B
wait_for 20 plunder_b "$(box "$ax" "$ay")" "$(colour_test "$a_id")" 20
fly_to "$ax" "$ay" "$aname"
# B has arrived when the distance rows leave its star card.
wait_for 5 arrival_b $DISTANCE_ROWS "$WHITE" 20
wait_for 60 arrival_b $DISTANCE_ROWS "!($WHITE)" 4500
wait_steady 10 arrival_b $SLOT0 >/dev/null
[ "$(count_pixels "$E2E_OUT/arrival_b.png" $SLOT0 "$GREY")" -eq 225 ] || fail "B found something at the plundered star"
[ "$(ship_at "$E2E_OUT/arrival_b.png" "$b_id" "$ax" "$ay")" -ge 20 ] || fail "B's ship is not at the artifact star"
captain send TALK after the plunder
wait_chat 20 "$c_name> after the plunder" >/dev/null
[ "$(chat_count "At .* you find '.*'!")" -eq 0 ] || fail "B was told of an artifact at the plundered star"
echo "plunder passed: $plun"

# ---- The win ----
use_client A
fly_to "$px" "$py" "$pname"
for name in A B; do
    use_client $name
    wait_chat 60 "$a_name has won the game!" >/dev/null
    wait_for 10 "end_$(echo $name | tr AB ab)" 40x40+430+430 "$VEIL" 1000
done
wait_captain 10 "^< VICT $a_id\$" >/dev/null
for name in A B; do
    use_client $name
    wait_chat 20 "Game will restart in 30 seconds\\." >/dev/null
    wait_chat 20 "Game will restart in 25 seconds\\." >/dev/null
    wait_text 10 "end_$(echo $name | tr AB ab)" 400x300+40+90
    text=$(count_white "$E2E_OUT/end_$(echo $name | tr AB ab).png" 400x300+40+90)
    [ "$text" -gt 1000 ] || fail "$name's end screen shows little text ($text white pixels)"
done

# ---- The next game, without the menu ----
wait_captain 30 '^< ARTI ' 2 >/dev/null
for name in A B; do
    use_client $name
    wait_chat 30 "Game will restart in 5 seconds\\." >/dev/null
    # Two prize announcements: the first game's and this one's.
    wait_announcements 2 10
    shot_name="next_$(echo $name | tr AB ab)"
    wait_for 20 "$shot_name" 40x40+430+430 "!($VEIL)" 1500
    wait_game
    wait_steady 10 "$shot_name" 320x184+480+160 >/dev/null
done

# ---- B leaves: "PART" ----
use_client B
send_keys "$WINDOW_ID" Escape
wait_for 10 quit_b 300x1+90+190 "$WHITE" 300
send_keys "$WINDOW_ID" y
wait_captain 20 "^< PART $b_id\$" >/dev/null
wait_for 20 menu_b 250x160+300+300 "$WHITE" 300
use_client A
wait_chat 20 "$b_name has left the game\\." >/dev/null
wait_steady 10 part_a 320x184+480+160 >/dev/null
use_client B
close_cleanly B

# ---- The server falls silent: A plays on alone ----
use_client A
send_keys "$WINDOW_ID" p
wait_chat 20 "Pause not available in Network Game\\." >/dev/null
stop_captain
kill -STOP "$SERVER_PID" || fail "the server could not be stopped"
wait_chat 40 "Lost Connection to server\\.  Switching to single player mode\\." >/dev/null
silence=$(wait_log 5 '^Time since last recv = [0-9]+$' | sed 's/.*= //')
[ "$silence" -gt 15000 ] || fail "A gave the server up after $silence ms of silence"
kill -CONT "$SERVER_PID"
stop_server
wait_steady 10 lost_a 320x184+480+160 >/dev/null
# Local now: the ship on the map and the minimap, and the pause works.
[ "$(count_pixels "$E2E_OUT/lost_a.png" $MINIMAP "$(colour_test "$a_id")")" -gt 10 ] || fail "A's ship is not on its minimap"
pause_freezes paused_a
close_cleanly A
echo "network game passed: $E2E_OUT/{join,chat,plunder,end,next}_{a,b}.png, part_a, menu_b, lost_a"
