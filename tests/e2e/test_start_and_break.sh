#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Start: the question, then the playfield; Ctrl-C ends with "*Break*" in the shell, status 0.
source "$(dirname "$0")/lib.sh" "$1"

start_game --mute
wait_for "How fast (0-30000)?"
tm capture-pane -p -N | head -1 | grep -q '^How fast (0-30000)? \+$' || fail "no \"? \" alone after the question on row 1"
tm send-keys 200 Enter
wait_for "dots" 30
wait_for "╔"
screen | sed -n 25p | grep -q "dots" || fail "no status row"

tm send-keys C-c
expect_exit 0
wait_for "*Break*"
echo PASS
