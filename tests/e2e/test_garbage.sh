#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Garbage bytes and broken escape sequences typed at the question do no damage.
source "$(dirname "$0")/lib.sh" "$1"

start_game --mute
wait_for "How fast (0-30000)?"
tm send-keys -H 1b 5b 31 3b 1b 5b 5b 5a 1b 4f 1b 5b 32 30 30 7e 01 02 07 0c 1d 1f c3 a9 e2 98 ba ff fe
tm send-keys -H 1b 5b 3f 31 3b 32 63 1b 5b 31 32 3b 34 30 52 09 0b
tm send-keys -l "9"
wait_for "How fast (0-30000)? 9"
screen | head -1 | grep -q '^How fast (0-30000)? 9$' || fail "garbage reached the Screen: $(screen | head -1)"
# A lone escape is dropped, the key after it counts (in the same read or after the wait).
tm send-keys Escape
tm send-keys -l "9"
wait_for "How fast (0-30000)? 99"
tm send-keys Enter
wait_for "dots" 30
tm send-keys -H 1b 5b 1b 4f ff 00 1b
tm send-keys C-c
expect_exit 0
wait_for "*Break*"
echo PASS
