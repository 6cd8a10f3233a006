#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Whole games: the intro runs, a standing player loses, "y" restarts, "n" says farewell.
# $7 names one case (restart, farewell), each a whole game first; ctest runs each case as a test
# of its own, side by side. Without it both run, one after another.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/cases.sh" "${7:-}"

# lost_game: a fresh game at the fastest speed, its intro, and a standing player's loss, up to
# the question (blinking, so only its showing is waited for).
lost_game() {
    tm kill-server 2>/dev/null
    rm -f "$WORK/rc" "$WORK/after" "$WORK/pid"
    start_game --mute
    wait_for "How fast (0-30000)?"
    tm send-keys 0 Enter
    # The intro: the filled face runs along row 14 before the playfield is drawn.
    wait_until 20 "no intro face on row 14" shows "☻" 14
    screen | grep -qF "dots" && fail "playfield drawn during the intro"
    wait_for "dots" 30
    wait_for "Play again???" 240
}

# "y" at the question runs the intro again and a new game with all its dots.
if wanted restart; then
    lost_game
    tm send-keys -l y
    wait_until 20 "no intro after y" shows "☻" 14
    wait_for "dots" 30
    screen | sed -n 25p | grep -q "468" || fail "restart does not begin with 468 dots"
    # and that game too is played to its question.
    wait_for "Play again???" 240
fi

# "n" at the question says farewell and ends the program with status 0.
if wanted farewell; then
    lost_game
    tm send-keys -l n
    wait_for "...Hope you had a good time" 20
    expect_exit 0
fi
cases_played
echo PASS
