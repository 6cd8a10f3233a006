#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A terminal below 80 x 25 shows the notice while the game runs on; grown back, it is redrawn.
source "$(dirname "$0")/lib.sh" "$1"

start_game --mute
type_speed 500
tm resize-window -x 70 -y 25
wait_for "DOTVORE needs an 80 x 25 terminal"
wait_gone "dots"
tm resize-window -x 80 -y 20
wait_for "DOTVORE needs an 80 x 25 terminal"
tm resize-window -x 80 -y 25
wait_for "dots"
wait_gone "DOTVORE needs"
wait_for "╔"
# Larger than needed is fine too: the Screen sits at the top-left.
tm resize-window -x 100 -y 30
wait_for "dots"
screen | sed -n 25p | grep -q dots || fail "status row not on row 25"
tm resize-window -x 80 -y 25
tm send-keys C-c
expect_exit 0
echo PASS
