#!/usr/bin/env bash
# The title menu in the real program under Xvfb: the title typing out and typed, the
# main menu, each information screen (their lines centred in the window), back to
# the main menu from each, an easy game (every upgrade at 10, a full tank of 400 L),
# Escape and y back to the menu, and Exit, which ends the program with status 0. The
# PNGs stay in e2e-output/menu/ for a person to look at.
set -u
QUORVEX=$1
X11_CLOSE=$2
. "$(dirname "$0")/lib/xvfb.sh"

WHITE='r > 200 && g > 200 && b > 200'
WINDOW=800x480+0+0

# The bounding box of the white pixels of a shot's area: "W H X Y" in window pixels.
white_box() {
    local shot=$1 area=$2
    convert "$shot" -crop "$area" +repage -fill black -fuzz 20% +opaque white -trim \
        -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+'
}

# Lines centred across the window: their white box's middle within 3 pixels of x 400.
check_centred() {
    local shot=$1 area=$2 what=$3 w h x y
    read -r w h x y <<<"$(white_box "$shot" "$area")"
    [ -n "$w" ] || fail "$what: no text"
    local middle=$((x + w / 2))
    [ $((middle - 400)) -le 3 ] && [ $((400 - middle)) -le 3 ] || fail "$what: text box $w x $h at $x, $y is not centred"
}

start_xvfb
start_game
wait_window

# The title types two characters a frame and gives way to the main menu after 200
# frames: the game stays frozen while each shot is taken and looked at, and runs only
# between shots, so that slow shots on a busy machine never outlast the title. The
# first lit shot is usually still typing.
freeze_game
typing=
for i in $(seq 1 200); do
    shot=$(shoot title_typing)
    n=$(count_white "$shot" $WINDOW)
    if [ "$n" -gt 0 ]; then
        typing=$n
        break
    fi
    between_shots 0.05
done
[ -n "$typing" ] || fail "the title screen stays black"
wait_steady 10 title $WINDOW
title="$E2E_OUT/title.png"
typed=$(count_white "$title" $WINDOW)
[ "$typed" -ge "$typing" ] || fail "the title lost text while typing ($typing, then $typed lit)"
check_centred "$title" $WINDOW "the title"
read -r w h x y <<<"$(white_box "$title" $WINDOW)"
[ $((y + h / 2 - 240)) -le 12 ] && [ $((240 - y - h / 2)) -le 12 ] || fail "the title is not centred vertically ($h high at $y)"

# Return leaves the title for the main menu: its lines from y 160, the items from 300
# with "> " before the first. The key waits in the frozen game's queue.
send_keys "$WINDOW_ID" Return
thaw_game
wait_for 10 main_menu 300x170+300+300 "$WHITE" 500
wait_steady 10 main_menu $WINDOW
main="$E2E_OUT/main_menu.png"
check_centred "$main" 800x140+0+140 "the main menu's lines"
[ "$(count_pixels "$main" 18x18+300+300 "$WHITE")" -gt 10 ] || fail "no marker before the first item"
[ "$(count_pixels "$main" 18x18+300+320 "$WHITE")" -eq 0 ] || fail "a marker before the second item"

# Each information screen, typed out and centred; Return goes back.
index=$MENU_INSTRUCTIONS
for name in instructions options achievements credits; do
    menu_choose $index
    wait_for 10 "info_$name" 800x300+0+90 "$WHITE" 200
    wait_steady 20 "info_$name" $WINDOW
    info="$E2E_OUT/info_$name.png"
    check_centred "$info" $WINDOW "the $name screen"
    [ "$(count_pixels "$info" 250x170+300+300 "$WHITE")" -lt 2000 ] || fail "the $name screen shows menu items"
    send_keys "$WINDOW_ID" Return
    wait_for 10 "back_from_$name" 300x170+300+300 "$WHITE" 500
    index=$((index + 1))
done

# Easy mode: every level cell filled to its end, the fuel bar full.
menu_choose $MENU_EASY_GAME
wait_game
wait_steady 20 easy_game 320x84+480+396
easy=$E2E_OUT/easy_game.png
convert "$easy" -crop 320x84+480+396 +repage "$E2E_OUT/easy_status_bar.png"
colours=('r > 150 && g < 40 && b > 100' 'r < 40 && g > 100 && b > 160' 'r > 100 && g > 160 && b < 40')
for column in 0 1 2; do
    for row in 0 1; do
        x=$((480 + 106 * column + 98))
        y=$((396 + 42 + 21 * row + 3))
        [ "$(count_pixels "$easy" "5x5+$x+$y" "${colours[$column]}")" -ge 20 ] ||
            fail "level cell $column,$row is not full"
    done
done
[ "$(count_pixels "$easy" 10x5+785+420 'b > 100 && r < 30 && g < 30')" -ge 40 ] || fail "the fuel bar is not full"

# Escape and y: the menu again, on the main menu; Exit ends the program.
send_keys "$WINDOW_ID" Escape y
wait_for 10 menu_after_game 300x170+300+300 "$WHITE" 500
send_keys "$WINDOW_ID" $(printf 'Down %.0s' $(seq 1 $MENU_EXIT)) || fail "menu keys could not be sent"
# The window may be gone before the key's release is sent.
xdotool key --window "$WINDOW_ID" Return 2>/dev/null
wait_exit 10
[ "$GAME_STATUS" = "0" ] || fail "Exit ended the game with status $GAME_STATUS"
echo "menu passed: title typing $typing then $typed lit; $main; information screens; $easy; Exit 0"
