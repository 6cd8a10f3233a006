#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The edges of the terminal a player meets: a pane too small from the start (the notice names both
# sizes, Ctrl-C still ends at once), the endings on terminals without a second screen (one last
# line, no game row left under the shell's prompt), a closed pane, an unknown TERM.
# $7 names one case (too-small, held-break, one of the endings' table, closed-pane, unknown-term),
# or lists them ("a,b,c"), as ctest does: then they run side by side. Without it every case runs,
# one after another.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/cases.sh" "${7:-}"
side_by_side "$@"
export LC_ALL=C.UTF-8

fresh() {
    tm kill-server 2>/dev/null
    rm -f "$WORK/rc" "$WORK/after" "$WORK/pid" "$WORK/end"
}

# For a closed pane: a wrapper that outlives the hang-up of its pane, notes the program's status
# and when it ended, and then ends too (nothing is left behind).
cat > "$WORK/closing.sh" <<'WRAP'
#!/bin/bash
cd "$(dirname "$0")"
trap '' HUP
sh -c 'trap - HUP; echo $$ > closing-pid; exec "$@"' sh "$@"
echo $? > rc
echo "$EPOCHREALTIME" > end
WRAP
chmod +x "$WORK/closing.sh"
# A program that outlived its closed pane (the rule broken) is ended by its pid.
end_left_over() {
    [[ -s "$WORK/closing-pid" ]] && kill "$(cat "$WORK/closing-pid")" 2>/dev/null
    cleanup
}
trap end_left_over EXIT

# micros: EPOCHREALTIME in microseconds; rc_written_at: when lib.sh's wrapper wrote the status.
micros() { echo "${EPOCHREALTIME//[.,]/}"; }
# (call wait_file first: a failure inside $(...) would not end the test)
rc_written_at() { local t; t=$(stat -c '%.6Y' "$WORK/rc"); echo "${t//[.,]/}"; }

# sized_session COLS ROWS COMMAND: as lib.sh's new_session, at another size. A server killed just
# before may still be on its way out and refuse the first tries.
sized_session() {
    local try
    for try in $(seq 50); do
        tm new-session -d -x "$1" -y "$2" "$3" 2>/dev/null && break
        ((try < 50)) || fail "tmux did not start"
        sleep 0.1
    done
    tm set-option -g status off >/dev/null
}

# --- Too small from the first moment: 79 x 25 and 80 x 24. ---
too_small() {
    local size cols rows
    for size in "79 25" "80 24"; do
        read -r cols rows <<<"$size"
        fresh
        sized_session "$cols" "$rows" "$WORK/run.sh $BIN --mute"
        wait_for "DOTVORE needs an 80 x 25 terminal; this one is $cols x $rows."
        lacks "How fast" || fail "$cols x $rows: the question shows although the terminal is too small"
        screen | awk -v w="$cols" 'length($0) > w { bad = 1 } END { exit bad }' ||
            fail "$cols x $rows: the notice runs past the pane"
    done
}
if wanted too-small; then too_small; fi

# One Ctrl-C at the entry while the notice shows (the game held) ends the program with
# "*Break*" and status 0. The bound is only there so that a hang fails; the figure is printed.
held_break() {
    local sent took
    fresh
    sized_session 79 25 "$WORK/run.sh $BIN --mute"
    wait_for "this one is 79 x 25"
    sleep 0.5  # the entry is waiting behind the hold
    sent=$(micros)
    tm send-keys C-c
    wait_file rc 15
    took=$(($(rc_written_at) - sent))
    [[ $(cat "$WORK/rc") == 0 ]] || fail "79 x 25: exit status $(cat "$WORK/rc") after Ctrl-C, expected 0"
    wait_for "*Break*"
    echo "79 x 25: Ctrl-C at the held entry ended the program in $((took / 1000)) ms"
}
if wanted held-break; then held_break; fi

# --- Endings without a second screen: the last line once, alone, then the prompt; nothing of
# the game left on the pane. Played from an interactive shell, as a player does. ---
game_rows_left() { screen | grep -qE 'How fast|dots [0-9]|D O T V O R E|[═║▄▀█∙☺]'; }

# ending_in TERM SPEED KEYS LAST: runs the game in TERM, types SPEED (or nothing) at the
# question, ends it with KEYS (C-c or TERM for SIGTERM) and expects LAST as its last line (empty:
# none) followed by the prompt.
ending_in() {
    local term=$1 speed=$2 how=$3 last=$4
    fresh
    start_shell
    wait_for '$'
    tm send-keys "TERM=$term $BIN --mute; echo \"status=\$?\"" Enter
    wait_for "How fast (0-30000)?"
    if [[ -n "$speed" ]]; then
        tm send-keys "$speed" Enter
        wait_for "dots" 30
        wait_for "D O T V O R E"
    fi
    if [[ "$how" == TERM ]]; then
        pkill -TERM -P "$(tm display -p '#{pane_pid}')" -x dotvore ||
            fail "$term: no game to end"
    else
        tm send-keys "$how"
    fi
    wait_for "status=" 15
    local shown expected
    shown=$(screen | sed '/^$/d')
    if [[ -n "$last" ]]; then
        expected=$(printf '%s\nstatus=%s\n$' "$last" "$5")
    else
        expected=$(printf 'status=%s\n$' "$5")
    fi
    [[ "$shown" == "$expected" ]] ||
        fail "$term, $how: the pane shows \"$shown\", expected only \"$expected\""
    game_rows_left && fail "$term, $how: a game row is left on the pane"
    return 0
}

# ending CASE TERM SPEED KEYS LAST STATUS: ending_in as one case.
ending() {
    if wanted "$1"; then ending_in "${@:2}"; fi
}
#      case                  TERM   speed  keys  last line  status
ending linux-break           linux  30000  C-c   "*Break*"  0
ending linux-break-at-entry  linux  ""     C-c   "*Break*"  0
ending linux-sigterm         linux  30000  TERM  ""         143
ending vt100-break           vt100  30000  C-c   "*Break*"  0
ending vt100-break-at-entry  vt100  ""     C-c   "*Break*"  0
ending vt100-sigterm         vt100  30000  TERM  ""         143

# --- A closed pane ends the program at once (status 128 + SIGHUP's number). The bound is only
# there so that a program left running fails; the figure is printed. ---
closed_pane() {
    local sent took
    fresh
    sized_session 80 25 "sleep 600"
    tm new-window -d -t :1 "$WORK/closing.sh $BIN --mute"
    wait_until 10 "no question in the second window" bash -c "tmux -L $SOCK capture-pane -p -t :1 | grep -q 'How fast'"
    tm send-keys -t :1 30000 Enter
    wait_until 30 "no playfield in the second window" bash -c "tmux -L $SOCK capture-pane -p -t :1 | grep -q 'dots'"
    sent=$(micros)
    tm kill-pane -t :1
    wait_file end 15
    took=$(($(t=$(cat "$WORK/end"); echo "${t//[.,]/}") - sent))
    [[ $(cat "$WORK/rc") == 129 ]] || fail "closed pane: exit status $(cat "$WORK/rc"), expected 129"
    echo "closed pane: the program ended $((took / 1000)) ms after the pane was closed"
}
if wanted closed-pane; then closed_pane; fi

# --- An unknown TERM: refused with a line that says what to try, within 80 columns. ---
unknown_term() {
    fresh
    new_session "env TERM=xterm-kitty $WORK/run.sh $BIN --mute"
    expect_exit 1
    wait_for "dotvore: unknown terminal type (TERM=xterm-kitty); try TERM=xterm-256color"
    screen | awk 'length($0) > 80 { bad = 1 } END { exit bad }' || fail "the refusal runs past 80 columns"
}
if wanted unknown-term; then unknown_term; fi
cases_played
echo PASS
