#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Whole games: the intro runs, a standing player loses, "y" restarts, "n" says farewell.
source "$(dirname "$0")/lib.sh" "$1"

start_game --mute
wait_for "How fast (0-30000)?"
tm send-keys 0 Enter
# The intro: the filled face runs along row 14 before the playfield is drawn.
deadline=$((SECONDS + 20))
until screen | sed -n 14p | grep -qF "☻"; do
    ((SECONDS < deadline)) || fail "no intro face on row 14"
    sleep 0.05
done
screen | grep -qF "dots" && fail "playfield drawn during the intro"
wait_for "dots" 30

# A standing player loses; "y" at the question (blinking, so only its showing is waited for)
# runs the intro again.
wait_for "Play again???" 240
tm send-keys -l y
deadline=$((SECONDS + 20))
until screen | sed -n 14p | grep -qF "☻"; do
    ((SECONDS < deadline)) || fail "no intro after y"
    sleep 0.05
done
wait_for "dots" 30
screen | sed -n 25p | grep -q "468" || fail "restart does not begin with 468 dots"

wait_for "Play again???" 240
tm send-keys -l n
wait_for "...Hope you had a good time" 20
expect_exit 0
echo PASS
