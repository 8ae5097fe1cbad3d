#!/usr/bin/env bash
# Screenshots of the galaxy view in the real program, in a local game chosen in the
# title menu: the whole galaxy at depth 0, the bulge at depth 3 (the finest picture,
# which must reach the view's last column and row), the star level (depth 7) after
# seven zoom-ins, where the view has settled with the green cursor on a star, and the
# own ship's sector after Home. The PNGs stay in the build directory (e2e-output/view_screenshots/)
# for a person to look at. The plain test layout (QUORVEX_TEST_LAYOUT) starts the ship
# at a star without aliens: at a star with aliens the game opens with a hail, and the
# zoom keys would go to the alien dialog instead of the map.
set -u
QUORVEX=$1
X11_CLOSE=$2
. "$(dirname "$0")/lib/xvfb.sh"
export QUORVEX_TEST_LAYOUT=1

# Pixels of the map square (the top-left 480 x 480, or the given crop) matching an
# awk test on r, g, b.
count_map_pixels() {
    local shot=$1 test=$2 area=${3:-480x480+0+0}
    convert "$shot" -crop "$area" +repage -depth 8 txt:- |
        awk -F'[(),]+' -v t="$test" 'NR > 1 {
            r = $3 + 0; g = $4 + 0; b = $5 + 0
            if (t == "cursor" && r < 100 && g > 220 && b < 100) n++
            if (t == "lit" && r + g + b > 60) n++
        } END { print n + 0 }'
}

# Captures the whole screen and cuts the window out of it.
capture() {
    local id=$1 out=$2 root="$E2E_OUT/root.png"
    import -window root "$root" || fail "screenshot of the root window failed"
    eval "$(xdotool getwindowgeometry --shell "$id")"
    convert "$root" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out" || fail "cropping $root failed"
    rm -f "$root"
}

start_xvfb
start_game
wait_window
id=$WINDOW_ID
xdotool windowfocus --sync "$id" 2>/dev/null || true
menu_choose $MENU_LOCAL_GAME title
wait_game
wait_settled 30 depth0_settled 480x480+0+0

depth0="$E2E_OUT/view_depth0.png"
capture "$id" "$depth0"
lit0=$(count_map_pixels "$depth0" lit)
[ "$lit0" -gt 2000 ] || fail "the depth-0 view is nearly black ($lit0 lit pixels)"

# Three zoom-ins into the middle cell: the bulge in the finest picture.
send_keys "$id" 5 5 5
wait_settled 60 depth3_settled 480x480+0+0
depth3="$E2E_OUT/view_depth3.png"
capture "$id" "$depth3"
right3=$(count_map_pixels "$depth3" lit 3x480+477+0)
bottom3=$(count_map_pixels "$depth3" lit 480x3+0+477)
# Only with the galaxy pictures in place (a build without assets shows stars on black).
if [ -f Sheets/Galaxy4320.jpg ] && [ -f Sheets/Galaxy12960s.jpg ]; then
    [ "$right3" -gt 300 ] && [ "$bottom3" -gt 300 ] ||
        fail "the depth-3 picture leaves a dark strip at the edge (right $right3, bottom $bottom3 lit of 1440)"
fi

# Four more reach the star level.
send_keys "$id" 5 5 5 5
wait_settled 60 depth7_settled 480x480+0+0
depth7="$E2E_OUT/view_depth7.png"
capture "$id" "$depth7"
cursor=$(count_map_pixels "$depth7" cursor)
lit7=$(count_map_pixels "$depth7" lit)
[ "$cursor" -gt 10 ] || fail "no cursor at depth 7 ($cursor green pixels)"
[ "$lit7" -lt $((480 * 480 / 4)) ] || fail "the depth-7 background is not black ($lit7 lit pixels)"

# Home: the own ship's sector at the star level, with the ship's marker and the cursor on its star.
send_keys "$id" Home
wait_star_level home_settled 60
home="$E2E_OUT/view_home.png"
capture "$id" "$home"
cursor_home=$(count_map_pixels "$home" cursor)
[ "$cursor_home" -gt 10 ] || fail "no cursor on the ship's star after Home ($cursor_home green pixels)"

close_cleanly
echo "view screenshots: $depth0 ($lit0 lit), $depth3 (edges $right3 and $bottom3 lit), $depth7 ($cursor cursor, $lit7 lit), $home ($cursor_home cursor)"
