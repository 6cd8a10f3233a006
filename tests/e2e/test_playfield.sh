#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The terminal shows the playfield character for character as the game draws it. Where the play
# has already begun, a cell may instead show an actor, or a blank for a dot that has been eaten
# or a flashing dot in its dark half; every wall and every other cell must match.
source "$(dirname "$0")/lib.sh" "$1"
PLAYFIELD=$(realpath "$3")
export LC_ALL=C.UTF-8

"$PLAYFIELD" > "$WORK/expected" || fail "playfield_text failed"
start_game --mute
type_speed 30000
screen > "$WORK/shown"

actors="☺☻♥♦♣♠"
row=0
while IFS= read -r want <&3 && IFS= read -r got <&4; do
    row=$((row + 1))
    if ((row == 25)); then
        # The status row: the dot count may already have moved.
        [[ "$(sed -E 's/^dots [0-9]+ /dots N /' <<<"$got")" == "$(sed -E 's/^dots 468 /dots N /' <<<"$want")" ]] ||
            fail "row 25 shows \"$got\", expected \"$want\""
        continue
    fi
    for ((i = 0; i < 80; i++)); do
        w=${want:i:1} g=${got:i:1}
        w=${w:- } g=${g:- }
        [[ "$w" == "$g" ]] && continue
        [[ "$actors" == *"$g"* && ( "$w" == "∙" || "$w" == " " ) ]] && continue
        [[ "$w" == "∙" && "$g" == " " ]] && continue
        fail "row $row column $((i + 1)) shows \"$g\", expected \"$w\""
    done
done 3<"$WORK/expected" 4<"$WORK/shown"
((row == 25)) || fail "the pane has $row rows, expected 25"

tm send-keys C-c
expect_exit 0
echo PASS
