# Shared helpers for the end-to-end scripts: a private Xvfb display, the game's
# window, screenshots and pixel counts, the game's log, the title menu and a
# window-manager style close request.
# Source it after setting QUORVEX (the binary) and X11_CLOSE (the close tool).

E2E_OUT=${E2E_OUT:-$PWD/e2e-output}
mkdir -p "$E2E_OUT"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Runs an X client command, trying again a few times: Xvfb now and then refuses a
# connection opened right after another one closed.
xtry() {
    local attempt
    for attempt in 1 2 3 4 5; do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

# Starts a private Xvfb on a randomly chosen free display and makes sure the server
# answering there is ours (its lock file names our process), so parallel or
# back-to-back runs never share a display. Sets DISPLAY and XVFB_PID.
start_xvfb() {
    local attempt n i lock
    trap stop_all EXIT
    for attempt in $(seq 1 20); do
        n=$((200 + RANDOM % 700))
        lock="/tmp/.X${n}-lock"
        [ -e "$lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] && continue
        Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$E2E_OUT/xvfb.log" 2>&1 &
        XVFB_PID=$!
        for i in $(seq 1 100); do
            kill -0 "$XVFB_PID" 2>/dev/null || break
            if [ "$(tr -dc '0-9' 2>/dev/null <"$lock")" = "$XVFB_PID" ] &&
                DISPLAY=":$n" xtry xdpyinfo >/dev/null 2>&1; then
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
    # A frozen game would keep the terminate signal pending until it runs again.
    [ -n "${GAME_PID:-}" ] && kill -CONT "$GAME_PID" 2>/dev/null && kill "$GAME_PID" 2>/dev/null
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    return 0
}

# Starts the game in the current directory; sets GAME_PID.
start_game() {
    # The real X11 driver on the private display, whatever the test environment says.
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$QUORVEX" "$@" >"$E2E_OUT/game.log" 2>&1 &
    GAME_PID=$!
}

# Waits up to 20 s for the window titled exactly "Quorvex"; sets WINDOW_ID
# (call it directly, not in a subshell).
wait_window() {
    local i id
    for i in $(seq 1 200); do
        id=$(xdotool search --name '^Quorvex$' 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then
            WINDOW_ID=$id
            return 0
        fi
        kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before its window appeared: $(tail -5 "$E2E_OUT/game.log")"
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
send_keys() {
    local id=$1
    shift
    xtry xdotool key --window "$id" --delay 120 "$@"
}

# Asks the window to close and waits up to $2 seconds (default 5) for the game to end;
# sets GAME_STATUS to its exit status (call it directly, not in a subshell).
close_and_wait() {
    local id=$1 limit=${2:-5} i
    xtry "$X11_CLOSE" "$id" || fail "close request could not be sent"
    for i in $(seq 1 $((limit * 10))); do
        if ! kill -0 "$GAME_PID" 2>/dev/null; then
            wait "$GAME_PID"
            GAME_STATUS=$?
            GAME_PID=
            return 0
        fi
        sleep 0.1
    done
    fail "the game did not end within $limit s of the close request"
}

# Pixels of a crop of a shot that pass an awk test on r, g, b:
# count_pixels SHOT AREA TEST (AREA as WxH+X+Y).
count_pixels() {
    local shot=$1 area=$2 test=$3
    convert "$shot" -crop "$area" +repage -depth 8 txt:- |
        awk -F'[(),]+' 'NR > 1 { r = $3 + 0; g = $4 + 0; b = $5 + 0; if ('"$test"') n++ } END { print n + 0 }'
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
# text has been typed out, the camera has settled; three, so that one slow frame on a
# busy machine is not taken for a still picture); the last shot stays as NAME.png.
wait_steady() {
    local limit=$1 name=$2 area=$3 i previous="$E2E_OUT/$2.previous.png" shot calm=0
    shoot "$name" >/dev/null
    for i in $(seq 1 $((limit * 4))); do
        between_shots
        cp "$E2E_OUT/$name.png" "$previous"
        shot=$(shoot "$name")
        if compare -metric AE -extract "$area" "$previous" "$shot" null: 2>/dev/null; then
            calm=$((calm + 1))
        else
            calm=0
        fi
        if [ "$calm" -ge 2 ]; then
            rm -f "$previous"
            return 0
        fi
    done
    fail "$name: $area still changing after $limit s"
}

# wait_log SECONDS PATTERN: waits until a line of the game's log matches the
# extended regular expression and prints the first such line.
wait_log() {
    local limit=$1 pattern=$2 i line
    for i in $(seq 1 $((limit * 10))); do
        line=$(grep -m1 -E "$pattern" "$E2E_OUT/game.log")
        if [ -n "$line" ]; then
            echo "$line"
            return 0
        fi
        kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before '$pattern': $(tail -3 "$E2E_OUT/game.log")"
        sleep 0.1
    done
    fail "no '$pattern' in the log after $limit s: $(tail -3 "$E2E_OUT/game.log")"
}

# Clicks a point of the window twice: the first click puts the cursor on the star
# there, the second sends the ship.
fly_to() {
    local x=$1 y=$2
    xtry xdotool mousemove --window "$WINDOW_ID" "$x" "$y" click 1 || fail "click at $x $y failed"
    sleep 0.5
    xtry xdotool click 1 || fail "second click at $x $y failed"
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
menu_choose() {
    local index=$1 keys=() i
    [ "${2:-}" = title ] && keys+=(Return)
    for i in $(seq 1 "$index"); do
        keys+=(Down)
    done
    keys+=(Return)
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
            GAME_PID=
            return 0
        fi
        sleep 0.1
    done
    fail "the game did not end within $limit s"
}
