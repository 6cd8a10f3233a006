#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Whole games: the intro runs, a standing player loses, "y" restarts with the intro and a game of
# all its dots, played to its question too, where "n" says farewell and ends with status 0.
source "$(dirname "$0")/lib.sh" "$1"

start_game --mute
wait_for "How fast (0-30000)?"
tm send-keys 0 Enter
# The intro: the filled face runs along row 14 before the playfield is drawn.
wait_until 20 "no intro face on row 14" shows "☻" 14
screen | grep -qF "dots" && fail "playfield drawn during the intro"
wait_for "dots" 30

# A standing player loses; "y" at the question (blinking, so only its showing is waited for)
# runs the intro again and a new game with all its dots.
wait_for "Play again???" 240
tm send-keys -l y
wait_until 20 "no intro after y" shows "☻" 14
wait_for "dots" 30
screen | sed -n 25p | grep -q "468" || fail "restart does not begin with 468 dots"

# That game too is played to its question; "n" says farewell.
wait_for "Play again???" 240
tm send-keys -l n
wait_for "...Hope you had a good time" 20
expect_exit 0
echo PASS
