#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SIGTERM, SIGHUP and SIGQUIT: tty restored, 128 + signal; SIGINT from outside acts as Ctrl-C.
# $7 names one case (TERM, HUP, QUIT, INT, INT-at-question), or lists them ("a,b,c"), as ctest
# does: then they run side by side. Without it every case runs, one after another.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/cases.sh" "${7:-}"
side_by_side "$@"

fresh() {
    tm kill-server 2>/dev/null
    rm -f "$WORK/rc" "$WORK/after" "$WORK/pid"
}

run_and_signal() {  # SIGNAL STATUS
    wanted "$1" || return 0
    fresh
    start_game --mute
    type_speed 300
    kill "-$1" "$(game_pid)"
    expect_exit "$2"
    if [[ $1 == INT ]]; then wait_for "*Break*"; fi
}

run_and_signal TERM 143
run_and_signal HUP 129
run_and_signal QUIT 131
run_and_signal INT 0

# A break at the question itself.
if wanted INT-at-question; then
    fresh
    start_game --mute
    wait_for "How fast (0-30000)?"
    kill -INT "$(game_pid)"
    expect_exit 0
    wait_for "*Break*"
fi
cases_played
echo PASS
