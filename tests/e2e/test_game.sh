#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Whole games: the intro runs and a standing player loses; then in the case "restart" "y" runs
# the intro again and a new game with all its dots and three lives, in which the standing player
# is caught again; in the case "farewell" "n" says farewell and ends with status 0.
# $7 names one case; ctest runs each as a test of its own, side by side. Without it both run,
# one after another. (The restarted game played on to its own question, on virtual time:
# WholeGame.YRestartsWithThreeLivesAllDotsAndTheOldDelayCount.)
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/cases.sh" "${7:-}"

# lives_shown: how many faces the status row shows (the lives field is its only one).
lives_shown() { screen | sed -n 25p | grep -o "☺" | wc -l; }
lives_are() { (($(lives_shown) == $1)); }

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

# "y" at the question runs the intro again and a new game with all its dots and three lives,
# which plays: the chasers catch the standing player again.
if wanted restart; then
    lost_game
    tm send-keys -l y
    wait_until 20 "no intro after y" shows "☻" 14
    wait_for "dots" 30
    screen | sed -n 25p | grep -q "468" || fail "restart does not begin with 468 dots"
    lives_are 3 || fail "restart does not begin with three lives (row 25 shows $(lives_shown))"
    wait_until 60 "the standing player was not caught in the restarted game" lives_are 2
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
