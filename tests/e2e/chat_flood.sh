#!/usr/bin/env bash
# The chat panel under a flood, as a player sees it: the real client A under Xvfb
# against a scripted server (quorvex_scripted_server), its chat panel echoed
# (QUORVEX_TEST_CHAT_ECHO). The server welcomes A, names it and four captains, then
# each captain says four one-line messages a second for 20 s while the restart
# countdown comes every 5 s. The panel reads as chat: the countdown among it on time,
# the chat that would come too late counted in lines that never wrap, never two of
# them in a row. Then the server resets the connection while chat waits: nothing of
# it comes after the end, one line counts it just before "Lost Connection ...".
# flood_panel.png (the window) and flood_panel_chat.png (the panel alone) stay in
# e2e-output/chat_flood/.
set -u
QUORVEX=$1
X11_CLOSE=$2
PROTOCOL_CLIENT=$3
SCRIPTED_SERVER=$4
. "$(dirname "$0")/lib/xvfb.sh"

PANEL=320x184+480+160
# The countdown's light red as the 16-bit screen shows it.
STATUS_RED='r == 248 && g == 188 && b == 184'

start_xvfb
rm -f "$E2E_OUT/server.in"
mkfifo "$E2E_OUT/server.in"
"$SCRIPTED_SERVER" <"$E2E_OUT/server.in" >"$E2E_OUT/server.log" 2>&1 &
E2E_PIDS+=("$!")
exec 8>"$E2E_OUT/server.in"
for i in $(seq 1 100); do
    grep -q '^listening$' "$E2E_OUT/server.log" && break
    sleep 0.1
done
grep -q '^listening$' "$E2E_OUT/server.log" || fail "the scripted server did not listen: $(cat "$E2E_OUT/server.log")"
say() { printf '%s\n' "$@" >&8; }

start_client A 0 0 QUORVEX_TEST_CHAT_ECHO=1
menu_choose $MENU_NETWORK_GAME title
for i in $(seq 1 200); do
    grep -q '^< JOIN 329$' "$E2E_OUT/server.log" && break
    sleep 0.1
done
grep -q '^< JOIN 329$' "$E2E_OUT/server.log" || fail "no JOIN reached the scripted server"
say "MESG Connected to server at test.  Welcome!" "IDEN 5 Kirk" "PLAY 1 Amundsen" "PLAY 2 Bancroft" \
    "PLAY 3 Carstairs" "PLAY 4 Dunmore"
wait_chat 20 'You are Captain Kirk\.' >/dev/null

# ---- The flood: 4 captains, 4 one-line messages a second each, for 20 s ----
names=(Amundsen Bancroft Carstairs Dunmore)
# The flood is said from the background; once the third countdown line has gone out,
# the panel is shot until it shows the countdown among the chat (a line stands there
# some five seconds before the chat behind it scrolls it away).
rm -f "$E2E_OUT/countdown.sent"
(
    for tick in $(seq 0 79); do
        lines=()
        for c in 1 2 3 4; do
            lines+=("TALK $c ${names[$((c - 1))]:0:1}$tick beacons at sector $c")
        done
        [ $((tick % 20)) -eq 4 ] && lines+=("WAIT $((30 - (tick - 4) / 4))")
        say "${lines[@]}"
        [ "$tick" -eq 44 ] && touch "$E2E_OUT/countdown.sent"
        sleep 0.25
    done
) &
flood=$!
E2E_PIDS+=("$flood")
for i in $(seq 1 600); do
    [ -e "$E2E_OUT/countdown.sent" ] && break
    sleep 0.1
done
[ -e "$E2E_OUT/countdown.sent" ] || fail "the flood did not reach its third countdown line"
wait_for 10 flood_panel "$PANEL" "$STATUS_RED" 20
convert "$E2E_OUT/flood_panel.png" -crop "$PANEL" +repage "$E2E_OUT/flood_panel_chat.png" ||
    fail "the panel could not be cut from the shot"
wait "$flood"
forget_pid "$flood"
wait_chat 20 'Game will restart in 20 seconds\.' >/dev/null
chat_messages >"$E2E_OUT/flood_chat.txt"
for n in 30 25 20; do
    [ "$(chat_count "Game will restart in $n seconds\.")" -eq 1 ] || fail "the countdown $n was not shown once"
done
shown=$(grep -c -E '^[A-D][a-z]+> ' "$E2E_OUT/flood_chat.txt")
counts=$(grep -c -E '^Too much chat: [0-9]+\+? dropped\.$' "$E2E_OUT/flood_chat.txt")
[ "$counts" -ge 1 ] || fail "a flood of 320 messages in 20 s counted none"
[ "$shown" -ge 20 ] || fail "only $shown chat lines shown"
sed -n 's/^Chat: //p' "$GAME_LOG" | awk 'length($0) > 34 { bad = 1 } END { exit bad }' ||
    fail "a shown line is longer than the panel"
grep -E '^Too much chat' "$E2E_OUT/flood_chat.txt" | awk -F'[: ]+' '{ n += $4 } END { print n }' >"$E2E_OUT/counted.txt"
prev=
while read -r line; do
    case "$line" in "Too much chat:"*) [ "$prev" = count ] && fail "two count lines in a row"; prev=count ;; *) prev= ;; esac
done <"$E2E_OUT/flood_chat.txt"
echo "flood: $shown chat lines shown, $counts count lines, $(cat "$E2E_OUT/counted.txt") counted"

# ---- The server resets the connection while chat waits ----
lines=()
for i in $(seq 0 19); do
    lines+=("TALK 1 Amundsen's last words number $i")
done
say "${lines[@]}" "JOIN 6 Ellery" "!reset"
wait_chat 20 'Lost Connection to server\.  Switching to single player mode\.' >/dev/null
chat_messages >"$E2E_OUT/reset_chat.txt"
end=$(grep -n -m1 -E '^Lost Connection to server\.' "$E2E_OUT/reset_chat.txt" | cut -d: -f1)
sed -n "$((end - 1))p" "$E2E_OUT/reset_chat.txt" | grep -q -E '^Not shown: [0-9]+ waiting messages?\.$' ||
    fail "no count line right before the end: $(sed -n "$((end - 1))p" "$E2E_OUT/reset_chat.txt")"
sleep 2
chat_messages | tail -n +"$end" | grep -E '> |has joined' && fail "the dead session's chat came after its end"

close_cleanly A
echo "chat flood passed: $E2E_OUT/flood_panel.png, flood_panel_chat.png"
