#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The terminal shows the playfield of the map, cell by cell, glyph and colour: rows 1 to 24 are
# compared with the pictures in tests/fixtures, row 25 with the status row at the start of play.
# Where the play has already begun, a cell may instead show an actor (any colour) or a blank for
# an eaten dot (in grey); a flashing dot in its dark half is a light green blank.
source "$(dirname "$0")/lib.sh" "$1"
CELLS=$(realpath "$3")
FIXTURES=$(realpath "$(dirname "$0")/../fixtures")
export LC_ALL=C.UTF-8

start_game --mute
type_speed 30000
tm capture-pane -p -e > "$WORK/capture"
"$CELLS" glyphs < "$WORK/capture" > "$WORK/glyphs" || fail "pane_cells failed"
"$CELLS" attributes < "$WORK/capture" > "$WORK/attributes" || fail "pane_cells failed"
(($(wc -l < "$WORK/glyphs") == 25)) || fail "the pane has $(wc -l < "$WORK/glyphs") rows, expected 25"

actors="☺☻♥♦♣♠"
row=0
while IFS= read -r want <&3 && IFS= read -r want_attr <&4 &&
    IFS= read -r got <&5 && IFS= read -r got_attr <&6; do
    row=$((row + 1))
    ((${#want} == 80 && ${#want_attr} == 80)) || fail "fixture row $row is not 80 characters"
    for ((i = 0; i < 80; i++)); do
        w=${want:i:1} g=${got:i:1} wa=${want_attr:i:1} ga=${got_attr:i:1}
        where="row $row column $((i + 1)) shows \"$g\" in colour $ga, the map has \"$w\" in $wa"
        if [[ "$w" == "$g" ]]; then
            [[ "$wa" == "$ga" ]] || fail "$where"
        elif [[ "$actors" == *"$g"* && ("$w" == "∙" || "$w" == " ") && $((i % 2)) == 0 ]]; then
            continue  # an actor on a key column
        elif [[ "$w" == "∙" && "$g" == " " && ("$ga" == "." || "$wa$ga" == "FF") ]]; then
            continue  # an eaten dot, or a flashing dot in its dark half
        else
            fail "$where"
        fi
    done
done 3<"$FIXTURES/playfield.txt" 4<"$FIXTURES/playfield_flash.txt" 5<"$WORK/glyphs" 6<"$WORK/attributes"
((row == 24)) || fail "compared $row rows of the map, expected 24"

# Row 25: the dot count (it may already have moved), three lives, the title in bright white and
# a credit line of 31 characters ending at column 76.
status=$(sed -n 25p "$WORK/glyphs") status_attr=$(sed -n 25p "$WORK/attributes")
[[ "$status" =~ ^dots\ [0-9]+\ +☺☺☺\ {10}"    D O T V O R E ".{31}"    "$ ]] ||
    fail "row 25 shows \"$status\""
[[ "${status_attr:27:18}" == "WWWWWWWWWWWWWWWWWW" ]] || fail "the title's colours are ${status_attr:27:18}"
[[ "${status_attr:0:27}${status_attr:45:35}" =~ ^\.+$ ]] || fail "row 25's colours are $status_attr"

tm send-keys C-c
expect_exit 0
echo PASS
