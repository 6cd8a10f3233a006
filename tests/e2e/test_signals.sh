#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SIGTERM, SIGHUP and SIGQUIT: tty restored, 128 + signal; SIGINT from outside acts as Ctrl-C.
source "$(dirname "$0")/lib.sh" "$1"

run_and_signal() {  # SIGNAL STATUS
    tm kill-server 2>/dev/null
    rm -f "$WORK/rc" "$WORK/after" "$WORK/pid"
    start_game --mute
    type_speed 300
    kill "-$1" "$(game_pid)"
    expect_exit "$2"
}

run_and_signal TERM 143
run_and_signal HUP 129
run_and_signal QUIT 131
run_and_signal INT 0
wait_for "*Break*"

# A break at the question itself.
tm kill-server 2>/dev/null
rm -f "$WORK/rc" "$WORK/after" "$WORK/pid"
start_game --mute
wait_for "How fast (0-30000)?"
kill -INT "$(game_pid)"
expect_exit 0
wait_for "*Break*"
echo PASS
