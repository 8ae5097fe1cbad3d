# Shared helpers for the end-to-end scripts: a private Xvfb display, the game's
# window, screenshots and a window-manager style close request.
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
    [ -n "${GAME_PID:-}" ] && kill "$GAME_PID" 2>/dev/null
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
screenshot() {
    xtry import -window "$1" "$2" || fail "screenshot of window $1 failed"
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
