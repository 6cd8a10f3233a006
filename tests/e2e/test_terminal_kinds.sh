#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The game as a player sees it in the terminals people have: the colours each kind of terminal
# can show (16, 8 with bold for bright, none), the cursor at the prompt and hidden in play, the
# entry's messages, Ctrl-S during play, and the terminals that cannot show the game refused.
# $7 names one case (a TERM of the table below, "entry" or "refused"); ctest runs each case as a
# test of its own, side by side. Without it every case runs, one after another.
source "$(dirname "$0")/lib.sh" "$1"
CELL=$6
source "$(dirname "$0")/cases.sh" "${7:-}"
export LC_ALL=C.UTF-8

fresh() {
    tm kill-server 2>/dev/null
    rm -f "$WORK/rc" "$WORK/after" "$WORK/pid"
}

# cell ROW COL: the cell as pane_cell prints it ("<glyph> fg=<n|default> bold=<0|1>").
cell() { tm capture-pane -p -e | "$CELL" "$1" "$2"; }
cursor() { tm display -p '#{cursor_flag} #{cursor_x},#{cursor_y}'; }

# wait_cursor PATTERN WHAT: until the cursor state matches PATTERN (the text it waits for may be
# drawn a frame before the cursor is).
cursor_is() {
    # shellcheck disable=SC2053
    [[ "$(cursor)" == $1 ]]
}
wait_cursor() { wait_until 10 "$TERM_NOW: $2: the cursor is not \"$1\"" cursor_is "$1"; }

expect_cell() {  # ROW COL WANT WHAT
    local got
    got=$(cell "$1" "$2")
    [[ "$got" == "$3" ]] || fail "$TERM_NOW: $4 at ($1, $2) is \"$got\", expected \"$3\""
}

# A flashing dot blinks: seen shown (with WANT as its look) and hidden within 3 s.
expect_blinking_dot() {  # WANT
    local shown="" hidden="" got deadline=$((SECONDS + 3))
    while ((SECONDS < deadline)) && [[ -z "$shown" || -z "$hidden" ]]; do
        got=$(cell 6 3)
        case "$got" in
            "∙ "*) shown=$got ;;
            "  "*) hidden=$got ;;
        esac
        sleep 0.05
    done
    [[ -n "$hidden" ]] || fail "$TERM_NOW: the flashing dot at (6, 3) never went dark"
    [[ "$shown" == "$1" ]] || fail "$TERM_NOW: the flashing dot at (6, 3) is \"$shown\", expected \"$1\""
}

# play_in TERM TITLE DOT WALL: the title, a flashing dot in its shown phase and a wall as they
# look in that terminal; the cursor at the prompt and hidden in play.
play_in() {
    wanted "$1" || return 0
    TERM_NOW=$1
    fresh
    new_session "env TERM=$1 $WORK/run.sh $BIN --mute"
    wait_for "How fast (0-30000)?"
    wait_cursor "1 20,0" "shown at the prompt, row 1, column 21"
    type_speed 30000
    # Hidden; a terminal that cannot hide it (vt100) has it wait in the bottom-right corner.
    if [[ "$1" == vt100 ]]; then
        wait_cursor "1 79,24" "in the bottom-right corner in play"
    else
        wait_cursor "0 *" "hidden in play"
    fi
    expect_cell 25 32 "D $2" "the title"
    expect_cell 1 2 "▄ $4" "the top wall"
    expect_cell 2 1 "█ $4" "the left wall"
    expect_blinking_dot "∙ $3"
    tm send-keys C-c
    expect_exit 0
}

#        TERM            title              flashing dot       wall
play_in xterm-256color "fg=15 bold=0"      "fg=10 bold=0"      "fg=7 bold=0"
play_in tmux-256color  "fg=15 bold=0"      "fg=10 bold=0"      "fg=7 bold=0"
play_in xterm          "fg=7 bold=1"       "fg=2 bold=1"       "fg=7 bold=0"
play_in screen         "fg=7 bold=1"       "fg=2 bold=1"       "fg=7 bold=0"
play_in linux          "fg=7 bold=1"       "fg=2 bold=1"       "fg=7 bold=0"
play_in vt100          "fg=default bold=1" "fg=default bold=1" "fg=default bold=0"

# The entry's messages on the real screen, then Ctrl-S in play: the Screen still changes, and
# the terminal's modes come back as they were.
entry_and_ctrl_s() {
    TERM_NOW=xterm
    fresh
    new_session "env TERM=xterm $WORK/run.sh $BIN --mute"
    wait_for "How fast (0-30000)?"
    tm send-keys "12abc" Enter
    wait_for "?Redo from start"
    tm send-keys "99999" Enter
    wait_for "Overflow"
    [[ $(screen | grep -c -F "?Redo from start") == 2 ]] || fail "no second \"?Redo from start\" after \"Overflow\""
    type_speed 3000
    tm send-keys C-s
    sleep 0.3
    before=$(screen)
    changed=""
    for _ in $(seq 50); do
        sleep 0.1
        [[ "$(screen)" != "$before" ]] && changed=1 && break
    done
    [[ -n "$changed" ]] || fail "after Ctrl-S the screen no longer changes"
    tm send-keys C-c
    expect_exit 0
}
if wanted entry; then entry_and_ctrl_s; fi

# Terminals that cannot show the game: one line on stderr naming the problem and TERM, status 1,
# the terminal untouched.
refused() {  # ENV-ARGS TEXT
    TERM_NOW=$1
    fresh
    new_session "env $1 $WORK/run.sh $BIN --mute"
    expect_exit 1
    wait_for "$2"
    screen | grep -q "How fast" && fail "$1: the game started"
}
if wanted refused; then
    refused TERM=dumb "dotvore: the terminal cannot place its cursor (TERM=dumb)"
    refused "-u TERM" "dotvore: TERM is not set"
    refused TERM=no-such-terminal "dotvore: unknown terminal type (TERM=no-such-terminal)"
fi
cases_played
echo PASS
