# SPDX-License-Identifier: GPL-2.0-or-later
# shellcheck shell=bash
# Shared helpers of the end-to-end tests: each test drives the real binary in its own tmux server.
# Usage: source "$(dirname "$0")/lib.sh" "$1"

set -u
source "$(dirname "${BASH_SOURCE[0]}")/need.sh"
need_tools tmux

BIN=$(realpath "$1")
WORK=$(mktemp -d)
SOCK="dotvore-$$"

tm() { tmux -L "$SOCK" "$@"; }

cleanup() {
    tmux -L "$SOCK" kill-server 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "--- screen:"
    tm capture-pane -p 2>/dev/null
    exit 1
}

# A wrapper that records the tty attributes before and after, the program's pid and exit status,
# and keeps the pane open so what the program left in the shell can be read.
cat > "$WORK/run.sh" <<'WRAP'
#!/bin/bash
cd "$(dirname "$0")"
stty -a > before
sh -c 'echo $$ > pid; exec "$@"' sh "$@"
echo $? > rc
stty -a > after
exec sleep 600
WRAP
chmod +x "$WORK/run.sh"

# start_game ARGS...: runs the binary with ARGS in an 80 x 25 pane.
start_game() {
    new_session "$WORK/run.sh $BIN $*"
}

# start_shell: an interactive shell in an 80 x 25 pane, for job control.
start_shell() {
    new_session "env PS1='$ ' bash --norc --noprofile -i"
}

# new_session COMMAND: an 80 x 25 session running COMMAND. A server killed just before may still
# be on its way out and refuse the first tries.
new_session() {
    local try
    for try in $(seq 50); do
        tm new-session -d -x 80 -y 25 "$1" 2>/dev/null && break
        ((try < 50)) || fail "tmux did not start"
        sleep 0.1
    done
    tm set-option -g status off >/dev/null
}

screen() { tm capture-pane -p; }

# wait_until SECONDS WHAT COMMAND...: runs COMMAND every 0.05 s until it succeeds; fails the
# test with "WHAT" once SECONDS have passed without success. The one deadline loop of the tests.
wait_until() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((${EPOCHREALTIME//[.,]/} + seconds * 1000000))
    until "$@"; do
        ((${EPOCHREALTIME//[.,]/} < deadline)) || fail "$what"
        sleep 0.05
    done
}

# shows TEXT [ROW]: whether the pane (or only row ROW of it) shows TEXT.
shows() {
    if (($# > 1)); then
        screen | sed -n "${2}p" | grep -qF -- "$1"
    else
        screen | grep -qF -- "$1"
    fi
}
lacks() { ! shows "$@"; }

# wait_for TEXT [SECONDS]: until the pane shows TEXT.
wait_for() { wait_until "${2:-10}" "no \"$1\" on the screen" shows "$1"; }

# wait_gone TEXT [SECONDS]: until the pane no longer shows TEXT.
wait_gone() { wait_until "${2:-10}" "\"$1\" is still on the screen" lacks "$1"; }

# wait_file NAME [SECONDS]: until the wrapper has written NAME.
wait_file() { wait_until "${2:-10}" "no $1 after ${2:-10} s" test -s "$WORK/$1"; }

game_pid() { wait_file pid; cat "$WORK/pid"; }

# expect_exit STATUS: the program ended with STATUS and left the tty as it found it.
expect_exit() {
    wait_file rc 15
    local rc
    rc=$(cat "$WORK/rc")
    [[ "$rc" == "$1" ]] || fail "exit status $rc, expected $1"
    wait_file after
    diff "$WORK/before" "$WORK/after" >/dev/null || fail "stty -a differs after the program: $(diff "$WORK/before" "$WORK/after")"
}

# type_speed N: answers the start question and waits for the playfield.
type_speed() {
    wait_for "How fast (0-30000)?"
    tm send-keys "$1" Enter
    wait_for "dots" 30
}

# recorded_notes NOTES WAV: the notes of the game's --wav recording WAV so far, as NOTES
# (wav_notes) lists them, while the game still writes it (its header's sizes come only at the
# end, so the samples after the 44-byte header are read as they stand).
recorded_notes() {
    local rate
    rate=$(od -An -tu4 -j24 -N4 "$2" 2>/dev/null | tr -d ' ')
    [[ -n "$rate" ]] || return 0
    tail -c +45 "$2" >"$WORK/so_far.raw"
    "$1" --raw "$rate" "$WORK/so_far.raw"
}

# bump_tones NOTES WAV: how many bump tones (4000 Hz) the recording WAV holds so far.
bump_tones() { recorded_notes "$1" "$2" | awk '$3 > 3900 && $3 < 4100 { n++ } END { print n + 0 }'; }

# wait_bump_tones NOTES WAV COUNT: until the recording holds COUNT bump tones; a standing
# player's passes sound one each, once the intro's tune is over.
has_bump_tones() { (($(bump_tones "$1" "$2") >= $3)); }
wait_bump_tones() { wait_until 30 "fewer than $3 bump tones recorded within 30 s" has_bump_tones "$@"; }

# expect_no_step_while NOTES HELD_MS LEAST WHAT: a player standing at a slow speed sounds the bump
# tone (4000 Hz) at every pass. The notes of the game's recording (as wav_notes lists them) must
# hold at least LEAST bump tones, and a stretch without one about as long as the HELD_MS
# milliseconds the game was to be held (half a second less); otherwise the test fails with
# "the game played on WHAT".
expect_no_step_while() {
    awk -v held="$2" -v least="$3" '
        $3 > 3900 && $3 < 4100 { if (n++ && $1 - last > longest) longest = $1 - last; last = $1 }
        END {
            if (n < least) { printf "only %d bump tones recorded\n", n; exit 1 }
            if (longest * 1000 < held - 500) {
                printf "the longest stretch without a step is %.2f s; the game was to hold %.2f s\n", longest, held / 1000
                exit 1
            }
            printf "%d bump tones; the longest stretch without one %.2f s, held %.2f s\n", n, longest, held / 1000
        }' "$1" || fail "the game played on $4: $(tail -30 "$1")"
}
