#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window under a window manager (openbox in a private Xvfb), as on a desktop: closing it as the
# desktop does (wmctrl -c) ends with "*Break*" and status 0 at the speed entry and in play, with
# nothing on standard error; the screensaver may start at the speed entry and at the question
# after a game, but not in play (the X server's own, read with the screensaver extension); full
# screen made by the desktop is left with one Alt+Enter, and entered with one after the desktop
# left it; in full screen the pointer hides while the mouse is still and comes back when it
# moves; the window's icon (_NET_WM_ICON) holds the installed 32 x 32 icon pixel for pixel.
# bench/window-closes repeats the closes.
# Arguments: the game, then (as every end-to-end test gets them) wav_notes, pane_cells,
# window_cells, close_window, pane_cell; $7 names one case (closes-at-entry, closes-in-play,
# screensaver, full-screen: the pointer and the icon too), or lists them ("a,b,c"), as ctest does:
# then they run side by side ("" or none: every case, one after another); $8, where given, the
# folder of the installed icons.
set -u
source "$(dirname "$0")/need.sh"
need_tools Xvfb openbox wmctrl xdotool xdpyinfo xprop xwd xwininfo perl
BIN=$(realpath "$1")
CELLS=$(realpath "$4")
SAVER=$(dirname "$CELLS")/screensaver
POINTER=$(dirname "$CELLS")/pointer_shown
ICONS=${8:-$(dirname "$BIN")/packaging/icons}
PNG_PIXELS=$(realpath "$(dirname "$0")/../package/png_pixels.pl")
export LC_ALL=C.UTF-8
WORK=$(mktemp -d)
source "$(dirname "$0")/window.sh"
source "$(dirname "$0")/cases.sh" "${7:-}"
side_by_side "$@"

start_xvfb
start_openbox
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

# in_play: the speed typed, and the playfield shown (read back at 720 x 400).
in_play() {
    type_keys 10000
    keys Return
    xdotool windowsize "$WIN" 720 400
    wait_row 25 '^dots 468' 90
}

### Closing as the desktop does, at the speed entry and in play: "*Break*", 0, nothing else.
# closes WHERE...: a game closed at each WHERE (entry: the speed entry; play: in play).
closes() {
    local where
    for where in "$@"; do
        window_game --window --mute
        game_window
        [[ "$where" == play ]] && in_play
        wmctrl -i -c "$WIN" || fail "wmctrl could not close the window"
        window_exit 0 "*Break*"
    done
}
if wanted closes-at-entry; then closes entry entry entry; fi
if wanted closes-in-play; then closes play play; fi

### The screensaver may start at the speed entry and at "Play again???", and is held off while a
### game is in play.
# saver_starts WHERE: within 30 s for a 1 s timeout, the timeout set again every 3 s: the server
# does not start its timer while the saver is held off (as the game's first frame may hold it,
# drawn before the entry's cursor shows), nor when it is allowed again, but only when it is set
# or a key is pressed.
saver_starts() {
    local i
    "$SAVER" 1 || fail "cannot set the X server's screensaver"
    for i in $(seq 300); do
        [[ "$("$SAVER")" == on ]] && return 0
        ((i % 30)) || "$SAVER" 1
        sleep 0.1
    done
    fail "the screensaver never started $1"
}
screensaver() {
    window_game --window --mute
    game_window
    saver_starts "at the speed entry"
    # A standing player at this speed loses the three lives in about 7 s on a quiet machine:
    # time enough to watch the saver held off in play, and soon at the question.
    type_keys 3000
    keys Return
    xdotool windowsize "$WIN" 720 400
    # From the speed typed to the playfield, and twice the screensaver's time without input after.
    deadline=$((SECONDS + 90))
    until try_capture && [[ "$(glyph_row 25)" =~ ^dots\ 468 ]]; do
        [[ "$("$SAVER")" == off ]] || fail "the screensaver started while a game was starting"
        ((SECONDS < deadline)) || fail "the playfield never showed"
        sleep 0.2
    done
    sleep 2
    [[ "$("$SAVER")" == off ]] || fail "the screensaver started while a game was in play"
    # Once a game has held the saver off, the question lets it start again. Off while the
    # question is looked for: a saver that started first would hide the window from the capture.
    "$SAVER" 0
    wait_row 25 'Play again\?\?\?' 240
    saver_starts 'at "Play again???"'
    "$SAVER" 0  # off again before the answer
    type_keys n
    window_exit 0 "...Hope you had a good time"
}
if wanted screensaver; then screensaver; fi

### Full screen follows the window's real state, whoever changed it.
# full_screen yes|no: until the window manager shows the window so.
full_screen() {
    local state
    for _ in $(seq 100); do
        state=$(xprop -id "$WIN" _NET_WM_STATE 2>/dev/null)
        if [[ "$state" == *_NET_WM_STATE_FULLSCREEN* ]]; then [[ $1 == yes ]] && return 0
        else [[ $1 == no ]] && return 0; fi
        sleep 0.05
    done
    fail "the window is not in the state full screen=$1: $state"
}
# window_settled: until two reads of the window's size a moment apart agree.
window_settled() {
    local a b=""
    for _ in $(seq 50); do
        a=$b
        b=$(xwininfo -id "$WIN" | grep -E 'Width|Height')
        [[ -n "$a" && "$a" == "$b" ]] && return 0
        sleep 0.1
    done
}
# In one game: full screen, then the pointer in it, then the window's icon.
full_screen_pointer_icon() {
    window_game --window --mute
    game_window
    full_screen no
    wmctrl -i -r "$WIN" -b add,fullscreen
    full_screen yes
    window_settled
    keys alt+Return
    full_screen no
    window_settled
    keys alt+Return
    full_screen yes

    # In full screen the pointer hides while the mouse is still, and shows when it moves.
    xdotool mousemove --window "$WIN" 100 100
    [[ "$("$POINTER")" == shown ]] || fail "the pointer is not shown right after it moved"
    for _ in $(seq 100); do
        [[ "$("$POINTER")" == hidden ]] && break
        sleep 0.1
    done
    [[ "$("$POINTER")" == hidden ]] || fail "the pointer stayed in full screen with the mouse still"
    xdotool mousemove --window "$WIN" 200 200
    for _ in $(seq 50); do
        [[ "$("$POINTER")" == shown ]] && break
        sleep 0.1
    done
    [[ "$("$POINTER")" == shown ]] || fail "the pointer did not come back when the mouse moved"
    window_settled
    wmctrl -i -r "$WIN" -b remove,fullscreen
    full_screen no
    window_settled
    keys alt+Return
    full_screen yes

    # The window's icon: the installed 32 x 32 icon, pixel for pixel (ARGB).
    icon=$(xprop -id "$WIN" -notype -f _NET_WM_ICON 32c ' $0+\n' _NET_WM_ICON)
    [[ "$icon" == "_NET_WM_ICON "[0-9]* ]] || fail "the window has no icon: $icon"
    sizes=$(tr -d ',' <<<"${icon#_NET_WM_ICON }" | awk '{ i = 1; while (i < NF) { w = $i; h = $(i + 1)
        printf "%sx%s ", w, h; i += 2 + w * h } }')
    [[ " $sizes" == *" 16x16 "* && " $sizes" == *" 32x32 "* && " $sizes" == *" 64x64 "* ]] ||
        fail "the window's icon has the sizes $sizes"
    tr -d ',' <<<"${icon#_NET_WM_ICON }" | awk '{ i = 1; while (i < NF) { w = $i; h = $(i + 1)
        if (w == 32 && h == 32) for (y = 0; y < 32; y++) { line = ""
            for (x = 0; x < 32; x++) line = line (x ? " " : "") $(i + 2 + y * 32 + x); print line }
        i += 2 + w * h } }' >"$WORK/window_icon"
    perl "$PNG_PIXELS" --argb "$ICONS/32x32/apps/dotvore.png" | tail -n +2 >"$WORK/installed_icon" ||
        fail "cannot read $ICONS/32x32/apps/dotvore.png"
    [[ -s "$WORK/window_icon" ]] || fail "no 32 x 32 image in the window's icon"
    diff "$WORK/installed_icon" "$WORK/window_icon" >"$WORK/icon_diff" ||
        fail "the window's 32 x 32 icon differs from the installed one: $(head -5 "$WORK/icon_diff")"
    keys ctrl+c
    window_exit 0 "*Break*"
}
if wanted full-screen; then full_screen_pointer_icon; fi
cases_played
echo PASS
