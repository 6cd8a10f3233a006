#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Ctrl-Z gives the terminal back to the shell; fg takes it again and redraws the Screen whole.
source "$(dirname "$0")/lib.sh" "$1"

start_shell
wait_for "$"
tm send-keys "cd $WORK; stty -a > before; $BIN --mute" Enter
wait_for "How fast (0-30000)?"
tm send-keys 12
wait_for "How fast (0-30000)? 12"
tm send-keys C-z
wait_for "Stopped"
wait_gone "How fast"
# fg returns the status of the job once it ends.
tm send-keys "fg; echo rc=\$? > rc; stty -a > after" Enter
wait_for "How fast (0-30000)? 12"
wait_gone "Stopped"
tm send-keys 0 Enter
wait_for "dots" 30
tm send-keys C-c
wait_file rc 15
[[ "$(cat "$WORK/rc")" == "rc=0" ]] || fail "exit $(cat "$WORK/rc")"
wait_file after
diff "$WORK/before" "$WORK/after" >/dev/null || fail "stty -a differs: $(diff "$WORK/before" "$WORK/after")"
wait_for "*Break*"
echo PASS
