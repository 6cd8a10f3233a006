#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A window nobody can see holds the game: the player stands at speed 30,000 (a pass every 0.3 s,
# each sounding the bump tone), the window is unmapped (as a desktop does on minimising) for two
# seconds and mapped again. The game's recording holds no step while the window was away, and
# the steps go on once it is back.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/need.sh"
need_tools Xvfb xdotool xdpyinfo xwd xwininfo flock tmux
NOTES=$(realpath "$2")
CELLS=$(realpath "$4")
export LC_ALL=C.UTF-8
source "$(dirname "$0")/window.sh"

cleanup() {
    desktop_stop
    tmux -L "$SOCK" kill-server 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

now() { echo "${EPOCHREALTIME//[.,]/}"; }  # microseconds
start_xvfb
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
start_game --window --mute --wav "$WORK/game.wav"
GAME=$(game_pid)
game_window
type_keys 30000
keys Return
xdotool windowsize "$WIN" 720 400
wait_row 25 '^dots 468' 90
GAME=""  # not this test's child: the tmux pane's
# The intro's tune is over and the passes sound: the steps go on before the window goes away.
wait_bump_tones "$NOTES" "$WORK/game.wav" 4
xdotool windowunmap "$WIN"
t_hidden=$(now)
sleep 2
t_shown=$(now)
xdotool windowmap "$WIN"
# and after it is back.
wait_bump_tones "$NOTES" "$WORK/game.wav" $(($(bump_tones "$NOTES" "$WORK/game.wav") + 4))
kill -TERM "$(game_pid)"
wait_file rc 15

"$NOTES" "$WORK/game.wav" >"$WORK/notes" || fail "wav_notes could not read the recording"
expect_no_step_while "$WORK/notes" $(((t_shown - t_hidden) / 1000)) 8 "in an unmapped window"
echo PASS
