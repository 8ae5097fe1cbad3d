# Shared helpers for the end-to-end scripts: a private Xvfb display, the game's
# window, screenshots and pixel counts, the game's log, the title menu and a
# window-manager style close request; for network games several clients on one
# display, the real server and a scripted captain.
# Source it after setting QUORVEX (the binary) and X11_CLOSE (the close tool), and
# PROTOCOL_CLIENT (the scripted captain) for a network game.
# A script's files (shots, logs) are its own, in e2e-output/<script>/ of the current
# directory, so that the scripts run side by side.

E2E_OUT=${E2E_OUT:-$PWD/e2e-output/$(basename "$0" .sh)}
mkdir -p "$E2E_OUT"
# The screen of the private display (two game windows need one above the other).
E2E_SCREEN=${E2E_SCREEN:-1024x768x24}
# The log of the game the helpers act on (use_client switches it).
GAME_LOG=$E2E_OUT/game.log
# Further processes of the script, ended with the display.
E2E_PIDS=()

# A failure inside a command substitution ends the script too, not only its subshell.
E2E_MAIN_PID=$$
trap 'exit 1' USR1
fail() {
    echo "FAIL: $*" >&2
    [ "$BASHPID" != "$E2E_MAIN_PID" ] && kill -USR1 "$E2E_MAIN_PID"
    exit 1
}

# Starts a private Xvfb on a randomly chosen free display and makes sure the server
# answering there is ours (its lock file names our process), so parallel or
# back-to-back runs never share a display: Xvfb takes a display's lock file in /tmp
# atomically, and the loser of two servers started at once on one number ends, so
# the script tries another number. (Each script has a network namespace of its own,
# where the display's abstract socket is private too; the lock file is what the
# namespaces share.) The server runs with -noreset: an X server otherwise resets
# itself whenever its last client closes and refuses the connections opened
# meanwhile, which the tools here (each one a client that closes) and the game's
# video start (a probe of the display, then the real connection) would meet.
# Sets DISPLAY and XVFB_PID.
start_xvfb() {
    local attempt n i lock
    trap stop_all EXIT
    for attempt in $(seq 1 20); do
        n=$((200 + RANDOM % 700))
        lock="/tmp/.X${n}-lock"
        [ -e "$lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] && continue
        Xvfb ":$n" -screen 0 "$E2E_SCREEN" -nolisten tcp -noreset >"$E2E_OUT/xvfb.log" 2>&1 &
        XVFB_PID=$!
        for i in $(seq 1 100); do
            kill -0 "$XVFB_PID" 2>/dev/null || break
            if [ "$(tr -dc '0-9' 2>/dev/null <"$lock")" = "$XVFB_PID" ] &&
                DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
                export DISPLAY=":$n"
                return 0
            fi
            sleep 0.1
        done
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
        XVFB_PID=
    done
    fail "no Xvfb display could be started: $(tail -3 "$E2E_OUT/xvfb.log")"
}

stop_all() {
    local pid
    # A frozen game would keep the terminate signal pending until it runs again.
    [ -n "${GAME_PID:-}" ] && kill -CONT "$GAME_PID" 2>/dev/null && kill "$GAME_PID" 2>/dev/null
    # A stopped server takes the signal once it runs again.
    for pid in "${E2E_PIDS[@]}"; do
        kill "$pid" 2>/dev/null && kill -CONT "$pid" 2>/dev/null
    done
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    return 0
}

# Starts the game in the current directory; sets GAME_PID. Every game the helpers
# start logs its cursor star and its ship's destination (QUORVEX_TEST_MAP_ECHO), which
# pick_star and fly_to read.
start_game() {
    # The real X11 driver on the private display, whatever the test environment says.
    QUORVEX_TEST_MAP_ECHO=1 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$QUORVEX" "$@" >"$GAME_LOG" 2>&1 &
    GAME_PID=$!
}

# Waits up to 20 s for the game's window, titled exactly "Quorvex"; sets WINDOW_ID
# (call it directly, not in a subshell).
wait_window() {
    local i id
    for i in $(seq 1 200); do
        id=$(xdotool search --all --pid "$GAME_PID" --name '^Quorvex$' 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then
            WINDOW_ID=$id
            return 0
        fi
        kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before its window appeared: $(tail -5 "$GAME_LOG")"
        sleep 0.1
    done
    fail "no window named Quorvex appeared"
}

# screenshot WINDOW_ID FILE: captures the window's contents as a PNG.
# A shot that does not come back within 20 s is given up and tried again: a game
# frozen at the wrong moment may hold the X server, so a frozen game runs a moment
# before the next try.
screenshot() {
    local attempt
    for attempt in 1 2 3 4 5; do
        timeout 20 import -window "$1" "$2" && return 0
        between_shots 0.2
    done
    fail "screenshot of window $1 failed"
}

# freeze_game / thaw_game: stops and resumes the game's process. A picture that lasts
# a fixed number of frames (the title) cannot run out while a frozen game is looked at,
# however slow the shots are on a busy machine; keys sent meanwhile wait in the game's
# queue. While the game is frozen the wait loops below let it run between shots.
freeze_game() {
    local i
    kill -STOP "$GAME_PID" || fail "the game could not be stopped"
    GAME_FROZEN=1
    # Stopped once its state in /proc says so (after the ")" closing its name: T).
    for i in $(seq 1 100); do
        [ "$(sed 's/.*) //' "/proc/$GAME_PID/stat" 2>/dev/null | cut -c1)" = T ] && return 0
        sleep 0.05
    done
    fail "the game did not stop"
}

thaw_game() {
    GAME_FROZEN=
    kill -CONT "$GAME_PID" || fail "the game could not be resumed"
}

# between_shots [SECONDS]: the pause between two shots of a wait loop (default a
# quarter second); a frozen game runs for that long and is stopped again.
between_shots() {
    if [ -n "${GAME_FROZEN:-}" ]; then
        thaw_game
        sleep "${1:-0.25}"
        freeze_game
    else
        sleep "${1:-0.25}"
    fi
}

# Sends keys to the window: send_keys WINDOW_ID key...
# The keys sent carry no time, so a release and the next press of the same key that
# wait together in the game's queue are taken for a held key and dropped: a key that
# repeats the one before goes half a second later, when a slow game has taken it.
send_keys() {
    local id=$1 chunk=() key previous=
    shift
    for key in "$@"; do
        if [ "$key" = "$previous" ]; then
            # (Without a window manager xdotool warns that no window has the focus.)
            xdotool key --window "$id" --delay 120 "${chunk[@]}" 2>/dev/null || return 1
            chunk=()
            sleep 0.5
        fi
        chunk+=("$key")
        previous=$key
    done
    [ ${#chunk[@]} -eq 0 ] || xdotool key --window "$id" --delay 120 "${chunk[@]}" 2>/dev/null
}

# Asks the window to close and waits up to $2 seconds (default 5) for the game to end;
# sets GAME_STATUS to its exit status (call it directly, not in a subshell).
close_and_wait() {
    local id=$1 limit=${2:-5} i
    "$X11_CLOSE" "$id" || fail "close request could not be sent"
    for i in $(seq 1 $((limit * 10))); do
        if ! kill -0 "$GAME_PID" 2>/dev/null; then
            wait "$GAME_PID"
            GAME_STATUS=$?
            forget_pid "$GAME_PID"
            GAME_PID=
            return 0
        fi
        sleep 0.1
    done
    fail "the game did not end within $limit s of the close request"
}

# close_cleanly [WHO]: close_and_wait on the current window, and the game (WHO, by
# default "the game") must end with status 0. Up to 20 s: a sanitizer build checks
# the heap for leaks on its way out, slowly on a busy machine.
close_cleanly() {
    close_and_wait "$WINDOW_ID" 20
    [ "$GAME_STATUS" = "0" ] || fail "${1:-the game} exited with status $GAME_STATUS"
}

# Pixels of a crop of a shot that pass an awk test on r, g, b:
# count_pixels SHOT AREA TEST (AREA as WxH+X+Y).
count_pixels() {
    local shot=$1 area=$2 test=$3
    convert "$shot" -crop "$area" +repage -depth 8 txt:- |
        awk -F'[(),]+' 'NR > 1 { r = $3 + 0; g = $4 + 0; b = $5 + 0; if ('"$test"') n++ } END { print n + 0 }'
}

# centroid SHOT AREA TEST: the mean window position "x y" of the pixels of a crop
# that pass an awk test on r, g, b, or "none" when there are none.
centroid() {
    local shot=$1 area=$2 test=$3 x0 y0
    x0=$(echo "$area" | cut -d+ -f2)
    y0=$(echo "$area" | cut -d+ -f3)
    convert "$shot" -crop "$area" +repage -depth 8 txt:- |
        awk -F'[(),:]+' -v x0="$x0" -v y0="$y0" 'NR > 1 { r = $4 + 0; g = $5 + 0; b = $6 + 0
            if ('"$test"') { n++; sx += $1; sy += $2 } }
            END { if (n) printf "%d %d\n", x0 + sx / n, y0 + sy / n; else print "none" }'
}

# Pixels of a crop whose red, green and blue all exceed 200 (white text): the same
# count as count_pixels with that test, but fast enough for the whole window.
count_white() {
    convert "$1" -crop "$2" +repage -channel RGB -threshold 78.5% -separate -evaluate-sequence min \
        -format '%[fx:round(mean*w*h)]' info:
}

# shoot NAME: a screenshot of the game's window as $E2E_OUT/NAME.png; prints the path.
shoot() {
    screenshot "$WINDOW_ID" "$E2E_OUT/$1.png"
    echo "$E2E_OUT/$1.png"
}

# wait_for SECONDS NAME AREA TEST MIN: shoots until at least MIN pixels of AREA pass
# TEST; the last shot stays as NAME.png.
wait_for() {
    local limit=$1 name=$2 area=$3 test=$4 min=$5 i n shot
    for i in $(seq 1 $((limit * 4))); do
        shot=$(shoot "$name")
        n=$(count_pixels "$shot" "$area" "$test")
        [ "$n" -ge "$min" ] && return 0
        between_shots
    done
    fail "$name: only $n pixels of $area passed '$test' after $limit s"
}

# wait_steady SECONDS NAME AREA: shoots until three shots in a row agree on AREA (the
# text has been typed out, the camera has settled); the last shot stays as NAME.png.
wait_steady() {
    wait_settled "$1" "$2" "$3" 0
}

# wait_text SECONDS NAME AREA: shoots until the white pixels of AREA stop changing (a
# dialog or the end screen has typed its text out; the turning markers under a veil
# are not white).
wait_text() {
    local limit=$1 name=$2 area=$3 i n previous=-1 shot
    for i in $(seq 1 $((limit * 4))); do
        shot=$(shoot "$name")
        n=$(count_white "$shot" "$area")
        [ "$n" -gt 0 ] && [ "$n" -eq "$previous" ] && return 0
        previous=$n
        between_shots
    done
    fail "$name: the text in $area did not settle within $limit s"
}

# wait_log SECONDS PATTERN: waits until a line of the game's log matches the
# extended regular expression and prints the first such line.
wait_log() {
    local limit=$1 pattern=$2 i line
    for i in $(seq 1 $((limit * 10))); do
        line=$(grep -m1 -E "$pattern" "$GAME_LOG")
        if [ -n "$line" ]; then
            echo "$line"
            return 0
        fi
        kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before '$pattern': $(tail -3 "$GAME_LOG")"
        sleep 0.1
    done
    fail "no '$pattern' in the log after $limit s: $(tail -3 "$GAME_LOG")"
}

# The lines of the current game's log after its first N.
log_after() {
    tail -n +$(($1 + 1)) "$GAME_LOG"
}

# pick_star X Y NAME: clicks a point of the map, which puts the cursor on the star
# nearest to it, and waits up to 20 s for the cursor star (the information panel's)
# to be NAME; a click that picks another star fails at once and names it.
pick_star() {
    local x=$1 y=$2 name=$3 mark i line
    mark=$(wc -l <"$GAME_LOG")
    xdotool mousemove --window "$WINDOW_ID" "$x" "$y" click 1 || fail "click at $x $y failed"
    for i in $(seq 1 200); do
        line=$(log_after "$mark" | grep '^Cursor star: ' | tail -n 1)
        if [ -n "$line" ]; then
            case $line in
            "Cursor star: $name at "*) return 0 ;;
            esac
            fail "the click at $x $y picked another star than $name: ${line#Cursor star: }"
        fi
        # No new line: the cursor was there already, or the click is not yet taken (a
        # line that comes meanwhile is judged in the next pass).
        line=$(grep '^Cursor star: ' "$GAME_LOG" | tail -n 1)
        case $line in
        "Cursor star: $name at "*) return 0 ;;
        esac
        kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before the click at $x $y was taken"
        sleep 0.1
    done
    fail "the click at $x $y picked no star in 20 s; the cursor is on ${line#Cursor star: }, not on $name"
}

# fly_to X Y NAME: clicks a star of the map twice, the first click picking NAME
# (pick_star), the second sending the ship; waits up to 20 s for its course to NAME.
fly_to() {
    local x=$1 y=$2 name=$3 mark i
    mark=$(wc -l <"$GAME_LOG")
    pick_star "$x" "$y" "$name"
    xdotool click 1 || fail "second click at $x $y failed"
    for i in $(seq 1 200); do
        log_after "$mark" | grep -q -x "Destination: $name" && return 0
        kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before its ship set out for $name"
        sleep 0.1
    done
    fail "the ship did not set out for $name within 20 s of the second click at $x $y"
}

# wait_change SECONDS NAME REFERENCE AREA: shoots until AREA differs from the same
# area of the REFERENCE shot (the picture moves again); the last shot stays as NAME.png.
wait_change() {
    local limit=$1 name=$2 reference=$3 area=$4 i shot
    for i in $(seq 1 $((limit * 4))); do
        shot=$(shoot "$name")
        compare -metric AE -extract "$area" "$reference" "$shot" null: 2>/dev/null || return 0
        between_shots
    done
    fail "$name: $area still the same as $reference after $limit s"
}

# wait_settled SECONDS NAME AREA [MAX]: shoots until three shots in a row differ in
# at most MAX pixels of AREA from one to the next (default 1200: the turning markers
# of the ship, the cursor and the prize, while a moving camera changes nearly every
# pixel of the map; three shots, so that one slow frame on a busy machine is not taken
# for a camera at rest); the last shot stays as NAME.png.
wait_settled() {
    local limit=$1 name=$2 area=$3 max=${4:-1200} i previous="$E2E_OUT/$2.previous.png" shot diff calm=0
    shoot "$name" >/dev/null
    for i in $(seq 1 $((limit * 4))); do
        between_shots
        cp "$E2E_OUT/$name.png" "$previous"
        shot=$(shoot "$name")
        diff=$(compare -metric AE -extract "$area" "$previous" "$shot" null: 2>&1 >/dev/null | cut -d' ' -f1)
        if [ -n "$diff" ] && [ "${diff%%.*}" -le "$max" ] 2>/dev/null; then
            calm=$((calm + 1))
        else
            calm=0
        fi
        if [ "$calm" -ge 2 ]; then
            rm -f "$previous"
            return 0
        fi
    done
    fail "$name: $area still moving after $limit s (last difference $diff pixels)"
}

# The main menu's items, by index.
MENU_NETWORK_GAME=0
MENU_LOCAL_GAME=1
MENU_EASY_GAME=2
MENU_INSTRUCTIONS=3
MENU_EXIT=7

# menu_choose INDEX [title]: selects a main-menu item with the keys, one event a
# frame; with "title" the menu is still on its title screen, which Return leaves.
# The title's Return goes only once the title is on screen (the game's loop runs and
# takes input), and while the game is frozen, so that however slow a busy machine is,
# the title can neither miss it nor give way to the main menu before it; the other
# keys go once the main menu shows. (Two presses of one key that wait together in a
# game's queue would be taken for one held key: the keys sent carry no time.)
menu_choose() {
    local index=$1 keys=() i shot
    for i in $(seq 1 "$index"); do
        keys+=(Down)
    done
    keys+=(Return)
    if [ "${2:-}" = title ]; then
        freeze_game
        for i in $(seq 1 200); do
            shot=$(shoot title_shown)
            [ "$(count_white "$shot" 800x480+0+0)" -gt 0 ] && break
            [ "$i" -lt 200 ] || fail "the title screen stays black"
            between_shots 0.05
        done
        send_keys "$WINDOW_ID" Return || fail "the key leaving the title could not be sent"
        thaw_game
        # The main menu's items.
        wait_for 20 menu_shown 300x170+300+300 'r > 200 && g > 200 && b > 200' 500
        rm -f "$E2E_OUT/title_shown.png" "$E2E_OUT/menu_shown.png"
    fi
    send_keys "$WINDOW_ID" "${keys[@]}" || fail "menu keys could not be sent"
}

# The status bar's green cash band: a game frame has been drawn.
wait_game() {
    wait_for "${1:-20}" game_started 20x10+490+398 'g > 100 && r < 40 && b < 40' 150
}

# The radar's translucent wedge over the dark map, in any of its four colours (blue,
# or lighter in green, red or both for what it found).
RADAR_WEDGE='b > 40 && b < 80 && g > 8 && g < 80 && r < 80'

# After Home: the camera has settled at the star level once the radar's wedge shows
# (a Radar level below 9, whose wedge always covers part of the map).
wait_star_level() {
    wait_for "${2:-20}" "$1" 480x480+0+0 "$RADAR_WEDGE" 2000
}

# wait_exit SECONDS: waits for the game to end by itself; sets GAME_STATUS.
wait_exit() {
    local limit=$1 i
    for i in $(seq 1 $((limit * 10))); do
        if ! kill -0 "$GAME_PID" 2>/dev/null; then
            wait "$GAME_PID"
            GAME_STATUS=$?
            forget_pid "$GAME_PID"
            GAME_PID=
            return 0
        fi
        sleep 0.1
    done
    fail "the game did not end within $limit s"
}

# ---- Several clients on one display ----

declare -A CLIENT_PID CLIENT_WINDOW

# start_client NAME X Y [VARIABLE=value...]: starts a game with its window at X Y of
# the display, its log in $E2E_OUT/NAME.log and the settings given, waits for its
# window and makes it the current game (use_client).
start_client() {
    local name=$1 x=$2 y=$3
    shift 3
    GAME_LOG="$E2E_OUT/$name.log"
    env "$@" QUORVEX_TEST_MAP_ECHO=1 SDL_VIDEO_WINDOW_POS="$x,$y" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$QUORVEX" >"$GAME_LOG" 2>&1 &
    GAME_PID=$!
    E2E_PIDS+=("$GAME_PID")
    CLIENT_PID[$name]=$GAME_PID
    wait_window
    CLIENT_WINDOW[$name]=$WINDOW_ID
}

# type_text TEXT: the keys of a text of small letters, digits and blanks.
type_text() {
    local text=$1 keys=() i c
    for ((i = 0; i < ${#text}; i++)); do
        c=${text:i:1}
        [ "$c" = " " ] && c=space
        keys+=("$c")
    done
    send_keys "$WINDOW_ID" "${keys[@]}" || fail "the keys of '$text' could not be sent"
}

# join_client NAME X Y [VARIABLE=value...]: starts a client (start_client) that
# chooses "Start Network Game" on its title, and waits for its "You are Captain X."
# and for the scripted captain to hear its "JOIN". Sets JOINED_NAME and JOINED_ID.
join_client() {
    start_client "$@"
    menu_choose $MENU_NETWORK_GAME title
    JOINED_NAME=$(wait_chat 30 'You are Captain .+\.' | sed 's/^You are Captain \(.*\)\.$/\1/')
    JOINED_ID=$(wait_captain 20 "^< JOIN [0-9]+ $JOINED_NAME\$" | cut -d' ' -f3)
}

# A prize announcement in the chat panel.
ANNOUNCEMENT="You are searching for '.*', a prized .* artifact!"

# wait_announcements COUNT [SECONDS]: the current game's chat panel has shown COUNT
# prize announcements (within 30 s by default).
wait_announcements() {
    local count=$1 limit=${2:-30} i
    for i in $(seq 1 $((limit * 10))); do
        [ "$(chat_count "$ANNOUNCEMENT")" -ge "$count" ] && return 0
        kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before announcement $count"
        sleep 0.1
    done
    fail "no prize announcement number $count after $limit s"
}

# use_client NAME: every helper above (shots, keys, the log, waits) acts on that game.
use_client() {
    GAME_PID=${CLIENT_PID[$1]}
    WINDOW_ID=${CLIENT_WINDOW[$1]}
    GAME_LOG="$E2E_OUT/$1.log"
}

# The chat panel's lines that the current game echoed (QUORVEX_TEST_CHAT_ECHO), put
# back together into its whole messages, one a line: a line that begins with two
# blanks continues the one before, which the panel broke at a blank or, with a
# hyphen of its own at its 34th column, inside a word.
chat_messages() {
    sed -n 's/^Chat: //p' "$GAME_LOG" | awk '
        /^  / && n { if (length(last) == 34 && last ~ /-$/) last = substr(last, 1, 33) substr($0, 3)
                     else last = last " " substr($0, 3)
                     next }
        { if (n) print last; last = $0; n = 1 }
        END { if (n) print last }'
}

# wait_chat SECONDS PATTERN: waits until a whole message of the current game's chat
# panel matches the extended regular expression (anchored at both ends) and prints it.
wait_chat() {
    local limit=$1 pattern=$2 i line
    for i in $(seq 1 $((limit * 10))); do
        line=$(chat_messages | grep -m1 -E "^($pattern)\$")
        if [ -n "$line" ]; then
            echo "$line"
            return 0
        fi
        kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before the chat line '$pattern'"
        sleep 0.1
    done
    fail "no chat line '$pattern' after $limit s; the last ones: $(chat_messages | tail -4 | tr '\n' '|')"
}

# chat_count PATTERN: how many whole messages of the current game's chat panel match.
chat_count() {
    chat_messages | grep -c -E "^($1)\$"
}

# The player colours by id (0xRRGGBB of the game's table, as "r g b").
PLAYER_RGB=("252 0 0" "63 239 31" "255 207 0" "31 191 223" "255 0 159" "0 239 223" "255 159 0" "159 0 255"
    "0 239 127" "255 111 79" "0 95 159" "255 0 175" "79 0 255" "255 159 111" "159 255 0" "255 0 255")

# colour_test ID: the awk test for the exact colour of that player, as the game's
# 16-bit screen (5 bits red, 6 green, 5 blue) shows it.
colour_test() {
    local rgb
    read -r -a rgb <<<"${PLAYER_RGB[$(($1 % 16))]}"
    echo "r == $((rgb[0] & 248)) && g == $((rgb[1] & 252)) && b == $((rgb[2] & 248))"
}

# pause_freezes NAME: p pauses the current game, whose whole picture (the play clock
# with it) then stands still, and p again lets it go on; NAME_paused.png and
# NAME_playing.png stay.
pause_freezes() {
    local name=$1 i frozen=
    send_keys "$WINDOW_ID" p
    for i in $(seq 1 20); do
        shoot "${name}_before" >/dev/null
        sleep 1.5
        shoot "${name}_paused" >/dev/null
        if compare -metric AE "$E2E_OUT/${name}_before.png" "$E2E_OUT/${name}_paused.png" null: 2>/dev/null; then
            frozen=1
            break
        fi
    done
    rm -f "$E2E_OUT/${name}_before.png"
    [ -n "$frozen" ] || fail "$name: the picture never stood still after p"
    send_keys "$WINDOW_ID" p
    for i in $(seq 1 40); do
        shoot "${name}_playing" >/dev/null
        compare -metric AE "$E2E_OUT/${name}_paused.png" "$E2E_OUT/${name}_playing.png" null: 2>/dev/null || return 0
        sleep 0.25
    done
    fail "$name: the picture stood still after the second p"
}

# ---- The real server ----

# start_server SCALE: the dedicated server with its clocks SCALE times faster
# (QUORVEX_SERVER_TIME_SCALE), its log in $E2E_OUT/server.log; waits until its first
# pass has run. Sets SERVER_PID.
# (The port of a server just ended may stay taken for a moment: it tries again.)
start_server() {
    local attempt i
    for attempt in $(seq 1 20); do
        QUORVEX_SERVER_TIME_SCALE=$1 "$QUORVEX" --server >"$E2E_OUT/server.log" 2>&1 &
        SERVER_PID=$!
        E2E_PIDS+=("$SERVER_PID")
        for i in $(seq 1 200); do
            grep -q 'Server online for 0h0m\.' "$E2E_OUT/server.log" && return 0
            kill -0 "$SERVER_PID" 2>/dev/null || break
            sleep 0.1
        done
        kill -0 "$SERVER_PID" 2>/dev/null && fail "the server did not start within 20 s"
        wait "$SERVER_PID"
        forget_pid "$SERVER_PID"
        grep -q 'Server is already running!' "$E2E_OUT/server.log" ||
            fail "the server ended: $(tail -3 "$E2E_OUT/server.log")"
        sleep 0.5
    done
    fail "the server's port stayed taken"
}

stop_server() {
    kill "$SERVER_PID" 2>/dev/null
    wait "$SERVER_PID" 2>/dev/null
    forget_pid "$SERVER_PID"
    SERVER_PID=
}

# forget_pid PID: a process of the script that has ended is not ended again.
forget_pid() {
    local kept=() pid
    for pid in "${E2E_PIDS[@]}"; do
        [ "$pid" = "$1" ] || kept+=("$pid")
    done
    E2E_PIDS=("${kept[@]}")
}

# ---- The scripted captain (PROTOCOL_CLIENT) ----

# start_captain: connects the scripted captain; its commands go to it with captain,
# what it received is in $E2E_OUT/captain.log. Sets CAPTAIN_PID.
start_captain() {
    rm -f "$E2E_OUT/captain.in"
    mkfifo "$E2E_OUT/captain.in"
    "$PROTOCOL_CLIENT" <"$E2E_OUT/captain.in" >"$E2E_OUT/captain.log" 2>&1 &
    CAPTAIN_PID=$!
    E2E_PIDS+=("$CAPTAIN_PID")
    exec 7>"$E2E_OUT/captain.in"
    wait_captain 10 '^connected$' >/dev/null
}

# join_captain: connects the scripted captain and joins it to the game, reporting a
# "SHIP" at the centre of the galaxy every second. Sets C_ID and C_NAME.
join_captain() {
    local iden
    start_captain
    captain send JOIN 329
    iden=$(wait_captain 20 '^< IDEN ')
    C_ID=$(echo "$iden" | cut -d' ' -f3)
    C_NAME=$(echo "$iden" | cut -d' ' -f4-)
    captain ships 1000 0 0
}

# captain COMMAND...: one command to the scripted captain.
captain() {
    echo "$*" >&7
}

stop_captain() {
    captain quit
    exec 7>&-
    wait "$CAPTAIN_PID" 2>/dev/null
    forget_pid "$CAPTAIN_PID"
    CAPTAIN_PID=
}

# wait_captain SECONDS PATTERN [COUNT]: waits until COUNT (default 1) lines of what
# the captain received (or said) match the extended regular expression and prints
# the COUNT-th.
wait_captain() {
    local limit=$1 pattern=$2 count=${3:-1} i
    for i in $(seq 1 $((limit * 10))); do
        if [ "$(grep -c -E "$pattern" "$E2E_OUT/captain.log")" -ge "$count" ]; then
            grep -E "$pattern" "$E2E_OUT/captain.log" | sed -n "${count}p"
            return 0
        fi
        sleep 0.1
    done
    fail "the scripted captain got no '$pattern' (x$count) in $limit s: $(tail -3 "$E2E_OUT/captain.log")"
}
