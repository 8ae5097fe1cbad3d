#!/usr/bin/env bash
# The real program opens its 800 x 480 window titled "Quorvex", shows a picture,
# and a window-close request ends it with status 0 within a few seconds (20 s: a
# sanitizer build checks for leaks on its way out, slowly on a busy machine).
set -u
QUORVEX=$1
X11_CLOSE=$2
. "$(dirname "$0")/lib/xvfb.sh"

start_xvfb
start_game
wait_window
id=$WINDOW_ID

geometry=$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "800x480" ] || fail "window geometry is '$geometry', not 800x480"
icon=$(xprop -id "$id" WM_ICON_NAME | sed -n 's/.*= "\(.*\)"/\1/p')
[ "$icon" = "Quorvex" ] || fail "icon title is '$icon'"

# The first picture: shots until the window is no longer all black.
shot="$E2E_OUT/window.png"
for i in $(seq 1 80); do
    screenshot "$id" "$shot"
    mean=$(convert "$shot" -colorspace Gray -format '%[fx:mean]' info:)
    awk -v m="$mean" 'BEGIN { exit !(m > 0.001) }' && break
    sleep 0.25
done
size=$(identify -format '%wx%h' "$shot")
[ "$size" = "800x480" ] || fail "screenshot is $size"
awk -v m="$mean" 'BEGIN { exit !(m > 0.001) }' || fail "the window is all black after 20 s (mean $mean)"

close_cleanly
echo "window test passed: 800x480, picture mean $mean, exit 0"
