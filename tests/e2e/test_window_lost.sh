#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The display going away mid-game (its X server killed): the game ends with its own one line,
# "dotvore: the display went away", status 1, none of Xlib's lines, and the terminal it was
# started from as it was (stty -a the same before and after).
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/need.sh"
need_tools Xvfb xdotool xdpyinfo xwd xwininfo tmux
CELLS=$(realpath "$4")
export LC_ALL=C.UTF-8
source "$(dirname "$0")/window.sh"

start_xvfb
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
start_game --window --mute
GAME=$(game_pid)
game_window
type_keys 10000
keys Return
xdotool windowsize "$WIN" 720 400
wait_row 25 '^dots 468' 90
GAME=""  # not this test's child: the tmux pane's

kill -KILL "$XVFB"
wait "$XVFB" 2>/dev/null
XVFB=""
expect_exit 1
shows "dotvore: the display went away" || fail "the game did not say the display went away"
lacks "X connection" || fail "Xlib's own line reached the terminal"
lacks "X Error" || fail "an X error reached the terminal"
echo PASS
