#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A game behind the too-small notice does not move: the player stands at speed 30,000 (a pass
# every 0.3 s, each sounding the bump tone), the terminal is shrunk for two seconds and grown
# back. The game's recording holds no step while the notice showed; the board, the dots and the
# lives are as they were; each chaser has moved only by the passes played before and after the
# hold.
source "$(dirname "$0")/lib.sh" "$1"
NOTES=$(realpath "$2")
export LC_ALL=C.UTF-8

start_game --mute --wav "$WORK/game.wav"
type_speed 30000
now() { echo "${EPOCHREALTIME//[.,]/}"; }  # microseconds
# cells CAPTURE: "row column glyph" for every cell of a capture (bash counts characters, not
# bytes, in a UTF-8 locale).
cells() {
    local row=0 line i
    while IFS= read -r line; do
        row=$((row + 1))
        for ((i = 0; i < ${#line}; i++)); do echo "$row $((i + 1)) ${line:i:1}"; done
    done <"$1"
}
# chasers CELLS: "glyph row board-column" of each chaser (board column from its key column).
chasers() { awk '$3 == "♥" || $3 == "♦" || $3 == "♣" || $3 == "♠" { print $3, $1, int($2 / 2) }' "$1"; }
# board CELLS OTHER: the cells without the chasers of both pictures and without the flashing
# dots' cells, which blink while the game holds ("F" in the fixture): "row column glyph".
FLASH=$(dirname "$0")/../fixtures/playfield_flash.txt
board() {
    awk 'function chaser(g) { return g == "♥" || g == "♦" || g == "♣" || g == "♠" }
         FILENAME == ARGV[1] { flash[FNR] = $0; next }
         FILENAME == ARGV[2] { if (chaser($3)) hide[$1 " " $2] = 1; next }
         substr(flash[$1], $2, 1) == "F" || chaser($3) || hide[$1 " " $2] { next }
         { print }' "$FLASH" "$2" "$1"
}
# left_pen: a chaser has left the pen (rows 11 to 16, columns 33 to 47: the pen, its walls and
# the row above it, where the pen's own rules steer a chaser) and roams the maze.
left_pen() {
    screen >"$WORK/seen_before"
    cells "$WORK/seen_before" | chasers /dev/stdin | awk '!($2 >= 11 && $2 <= 16 && $3 >= 16 && $3 <= 23) { out++ }
        END { exit !out }'
}
wait_until 30 "no chaser left the pen" left_pen
wait_bump_tones "$NOTES" "$WORK/game.wav" 3  # the intro's tune is over; the passes sound
screen >"$WORK/seen_before"
t_before=$(now)
tm resize-window -x 70 -y 25
wait_for "DOTVORE needs"
t_held=$(now)
sleep 2
t_released=$(now)
tm resize-window -x 80 -y 25
wait_for "dots"
screen >"$WORK/seen_after"
t_after=$(now)
# The passes sound again.
wait_bump_tones "$NOTES" "$WORK/game.wav" $(($(bump_tones "$NOTES" "$WORK/game.wav") + 2))
tm send-keys C-c
expect_exit 0

cells "$WORK/seen_before" >"$WORK/cells_before"
cells "$WORK/seen_after" >"$WORK/cells_after"

# The recording: the bump tone (4000 Hz) pass after pass, with a silence while the notice showed.
"$NOTES" "$WORK/game.wav" >"$WORK/notes" || fail "wav_notes could not read the recording"
expect_no_step_while "$WORK/notes" $(((t_released - t_held) / 1000)) 4 "behind the notice"

# The Screen: the board, the dots and the lives as before.
diff <(board "$WORK/cells_before" "$WORK/cells_after") <(board "$WORK/cells_after" "$WORK/cells_before") >"$WORK/diff" ||
    fail "the board changed behind the notice: $(cat "$WORK/diff")"
# Each chaser moved one cell a pass at most, and passes came only outside the hold (0.3 s
# each, and one at once when the game goes on).
passes=$(((t_after - t_before - (t_released - t_held)) / 300000 + 2))
join <(chasers "$WORK/cells_before" | sort) <(chasers "$WORK/cells_after" | sort) >"$WORK/moves"
(($(wc -l <"$WORK/moves") == 4)) || fail "not four chasers in both pictures: $(cat "$WORK/moves")"
awk -v most="$passes" '{
        dc = $3 - $5; if (dc < 0) dc = -dc; if (40 - dc < dc) dc = 40 - dc  # the tunnel
        dr = $2 - $4; if (dr < 0) dr = -dr
        if (dr + dc > most) { printf "chaser %s moved %d cells, at most %d passes were played\n", $1, dr + dc, most; bad = 1 }
    }
    END { exit bad }' "$WORK/moves" || fail "a chaser moved behind the notice"
echo "chasers (glyph, row and column before, after), at most $passes passes: $(tr '\n' ';' <"$WORK/moves")"
echo "board cells compared: $(board "$WORK/cells_before" "$WORK/cells_after" | wc -l)"
echo PASS
