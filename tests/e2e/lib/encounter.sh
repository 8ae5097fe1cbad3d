# An alien encounter in the real program under Xvfb, shared by the scripts of the
# Industrialists and of the Futurists (the two portraits of the information panel).
# The test layout (QUORVEX_TEST_LAYOUT "encounter R") puts a star with aliens of race R
# in the start star's sector and, in the hold, the artifact they want and one to sell
# them. Each run: the local game from the menu, Home, fly to the aliens; the hail; the
# offer with "No" and "Yes" at y 420 and 440; Yes: the traded text with its clue, the
# wanted artifact gone from the hold; the shop; selling the other artifact (the hold
# empty, more cash); buying the first upgrade (less cash); Home leaves the dialog. The
# PNGs stay in e2e-output/<script>/ for a person to look at.
#
# A script of one race is its header and one call (encounter_script RACE NAME): it
# sources this file with its own arguments (the binary, the close tool), which
# sources lib/xvfb.sh.
set -u
QUORVEX=$1
X11_CLOSE=$2
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

GREY='r > 66 && r < 86 && g > 66 && g < 86 && b > 66 && b < 86'
WHITE='r > 200 && g > 200 && b > 200'
# The dialog's dark-blue veil over the black of space, perhaps tinted by a clue (the
# radar's wedge has some green in it).
VEIL='r < 30 && g < 6 && b > 40 && b < 90'
MAP=480x480+0+0
SLOT0=15x15+489+371
SLOT1=15x15+521+371
CASH=320x20+480+396
PORTRAIT=160x160+480+0

# Pixels of the cash band that differ between two shots.
cash_changed() {
    compare -metric AE -extract "$CASH" "$1" "$2" null: 2>&1 >/dev/null | cut -d' ' -f1
}

encounter() {
    local race=$1 name=$2 layout star ax ay shot
    QUORVEX_TEST_LAYOUT="encounter $race" start_game
    wait_window
    menu_choose $MENU_LOCAL_GAME title
    layout=$(wait_log 20 '^Test layout: aliens')
    echo "$layout"
    read -r star ax ay <<<"$(echo "$layout" | sed 's/^Test layout: aliens [^ ]* at \(.*\) at \([0-9]*\) \([0-9]*\),.*/\1 \2 \3/')"
    wait_game
    local start
    start=$(shoot "${name}_start")
    [ "$(count_pixels "$start" $SLOT0 "$GREY")" -lt 100 ] || fail "$name: no wanted artifact in the hold"
    [ "$(count_pixels "$start" $SLOT1 "$GREY")" -lt 100 ] || fail "$name: no artifact to sell in the hold"

    send_keys "$WINDOW_ID" Home
    wait_star_level "${name}_home"
    fly_to "$ax" "$ay" "$star"

    # Arrived: the veil over the whole map, the hail typed out, the portrait beside it.
    wait_for 60 "${name}_hail" 40x40+430+10 "$VEIL" 1000
    [ "$(count_pixels "$E2E_OUT/${name}_hail.png" 40x40+10+430 "$VEIL")" -ge 1000 ] ||
        fail "$name: the veil is not over the whole map"
    wait_text 10 "${name}_hail" $MAP
    shot="$E2E_OUT/${name}_hail.png"
    convert "$shot" -crop $PORTRAIT +repage "$E2E_OUT/${name}_portrait.png"
    [ "$(count_pixels "$shot" $PORTRAIT 'r + g + b > 150')" -gt 3000 ] || fail "$name: no portrait in the panel"
    [ "$(count_pixels "$shot" 480x60+0+410 "$WHITE")" -eq 0 ] || fail "$name: options under the hail"

    # The offer: "> No" at y 420, "  Yes" at y 440.
    send_keys "$WINDOW_ID" Return
    wait_for 10 "${name}_offer" 60x18+20+440 "$WHITE" 20
    wait_text 10 "${name}_offer" $MAP
    shot="$E2E_OUT/${name}_offer.png"
    [ "$(count_pixels "$shot" 18x18+20+420 "$WHITE")" -gt 10 ] || fail "$name: no marker before No"
    [ "$(count_pixels "$shot" 18x18+20+440 "$WHITE")" -eq 0 ] || fail "$name: a marker before Yes"
    send_keys "$WINDOW_ID" Down
    wait_for 10 "${name}_offer_yes" 18x18+20+440 "$WHITE" 10

    # Yes: the trade. The clue's text, the wanted artifact gone (its slot now grey: the
    # artifact to sell moves up), the clue painted on the map.
    send_keys "$WINDOW_ID" Return
    wait_for 10 "${name}_traded" $SLOT1 "$GREY" 225
    wait_text 10 "${name}_traded" $MAP
    shot="$E2E_OUT/${name}_traded.png"
    [ "$(count_pixels "$shot" 480x60+0+410 "$WHITE")" -eq 0 ] || fail "$name: options under the traded text"

    # The shop: the sale highlighted first. Selling empties the hold and adds cash.
    send_keys "$WINDOW_ID" Return
    # The sale is drawn in its race's colour.
    wait_for 10 "${name}_shop" 300x20+20+110 'r + g + b > 300' 100
    wait_text 10 "${name}_shop" $MAP
    local shop="$E2E_OUT/${name}_shop.png"
    send_keys "$WINDOW_ID" Return
    wait_for 10 "${name}_sold" $SLOT0 "$GREY" 225
    wait_text 10 "${name}_sold" $MAP
    local sold="$E2E_OUT/${name}_sold.png"
    [ "$(cash_changed "$shop" "$sold")" -gt 20 ] || fail "$name: the sale changed no cash"

    # The first upgrade, highlighted now, bought: less cash, a longer level bar.
    send_keys "$WINDOW_ID" Return
    wait_change 10 "${name}_upgraded" "$sold" "$CASH"
    wait_text 10 "${name}_upgraded" $MAP
    local upgraded="$E2E_OUT/${name}_upgraded.png"
    [ "$(cash_changed "$sold" "$upgraded")" -gt 20 ] || fail "$name: the upgrade changed no cash"
    [ "$(compare -metric AE -extract 320x42+480+438 "$sold" "$upgraded" null: 2>&1 >/dev/null | cut -d' ' -f1)" -gt 20 ] ||
        fail "$name: no level changed"

    # Home leaves the dialog: the veil goes.
    send_keys "$WINDOW_ID" Home
    wait_for 10 "${name}_left" 40x40+430+10 "!($VEIL)" 1000

    close_cleanly "$name: the game"
}

# encounter_script RACE NAME: the whole script of one race, on a display of its own.
encounter_script() {
    start_xvfb
    encounter "$1" "$2"
    echo "encounter passed: $E2E_OUT/$2_*.png"
}
