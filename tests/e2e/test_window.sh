#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window under a private Xvfb: its pixels are read back cell by cell against the VGA font
# (window_cells) and must give the Screen the game draws: the prompt with the cursor after it,
# the playfield of the map in grey with the flashing dots light green in one blink half and black
# in the other, the title in bright white. Arrows move the face both ways; Ctrl-C and the close button end
# with status 0 and "*Break*", SIGTERM with 143. Without a display the window is refused with one
# line and status 1.
set -u
source "$(dirname "$0")/need.sh"
need_tools Xvfb xdotool xdpyinfo xwd xwininfo flock
BIN=$(realpath "$1")
CELLS=$(realpath "$4")
CLOSE=$(realpath "$5")
FIXTURES=$(realpath "$(dirname "$0")/../fixtures")
export LC_ALL=C.UTF-8
WORK=$(mktemp -d)
source "$(dirname "$0")/window.sh"

# Without a display: one line, status 1, nothing started.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$BIN" --window --mute </dev/null \
    >"$WORK/out" 2>"$WORK/err"
rc=$?
((rc == 1)) || fail "without a display the status is $rc, expected 1"
[[ ! -s "$WORK/out" ]] || fail "without a display something went to standard output"
if ! { (($(wc -l < "$WORK/err") == 1)) && grep -q "no display" "$WORK/err"; }; then
    fail "without a display standard error shows: $(cat "$WORK/err")"
fi
# A display that cannot be opened is no display either (SDL would fall back to an invisible one).
DISPLAY=:65000 "$BIN" --window --mute </dev/null >"$WORK/out" 2>"$WORK/err"
rc=$?
((rc == 1)) || fail "with a display that cannot be opened the status is $rc, expected 1"
(($(wc -l < "$WORK/err") == 1)) || fail "a display that cannot be opened: $(cat "$WORK/err")"

start_xvfb
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

# start_window: the game in a window, made 720 x 400 so every window pixel is one of the PC's.
start_window() {
    : > "$WORK/cells"
    window_game --window --mute
    WIN=""
    for _ in $(seq 200); do
        WIN=$(xdotool search --all --pid "$GAME" --name '^DOTVORE$' 2>/dev/null | head -1)
        [[ -n "$WIN" ]] && break
        if ! kill -0 "$GAME" 2>/dev/null; then
            # Our X server stopped taking connections (see start_xvfb): a new one, at most twice.
            if ((${1:-0} < 2)) && ! xdpyinfo >/dev/null 2>&1; then
                echo "the X server on $DISPLAY stopped taking connections; starting another"
                wait "$GAME" 2>/dev/null
                kill -TERM "$XVFB" 2>/dev/null
                wait "$XVFB" 2>/dev/null
                start_xvfb
                start_window $((${1:-0} + 1))
                return
            fi
            fail "the game ended before its window opened"
        fi
        sleep 0.1
    done
    [[ -n "$WIN" ]] || fail "no window appeared"
    xdotool windowsize "$WIN" 720 400
    for _ in $(seq 100); do
        xwininfo -id "$WIN" | grep -q "Width: 720" && xwininfo -id "$WIN" | grep -q "Height: 400" &&
            return 0
        sleep 0.1
    done
    fail "the window did not take the size 720 x 400"
}

# The face's position on rows 2..23 as "ROW COL", or nothing.
face() {
    local r line
    for r in $(seq 2 23); do
        line=$(glyph_row "$r")
        if [[ "$line" == *☺* ]]; then
            local before=${line%%☺*}
            echo "$r $((${#before} + 1))"
            return
        fi
    done
}

### The prompt, the cursor after it.
start_window
wait_row 1 '^How fast \(0-30000\)\? {61}$' 20
[[ "$(colour_row 1)" =~ ^777\ 7777\ 7777777777\ 7?\ +$ ]] || fail "the prompt's colours: $(colour_row 1)"
seen=""
for _ in $(seq 40); do
    capture
    c=$(cursor)
    [[ "$c" == "cursor none" ]] && continue
    [[ "$c" == "cursor 1 21" ]] || fail "the cursor shows at ${c#cursor }, expected 1 21"
    seen=yes
    break
done
[[ -n "$seen" ]] || fail "the cursor never showed at the prompt"

### The playfield, read back from the pixels, as the map has it.
type_keys 10000
keys Return
wait_row 25 '^dots 468' 90
capture
check_playfield

# The flashing dots: all light green in one blink half, all black in the other.
flashing=()
row=0
while IFS= read -r want <&3 && IFS= read -r want_attr <&4; do
    row=$((row + 1))
    for ((i = 0; i < 80; i++)); do
        [[ "${want:i:1}" == "∙" && "${want_attr:i:1}" == "F" ]] && flashing+=("$row $i")
    done
done 3<"$FIXTURES/playfield.txt" 4<"$FIXTURES/playfield_flash.txt"
((${#flashing[@]} == 10)) || fail "the map has ${#flashing[@]} flashing dots, expected 10"
lit="" dark=""
for _ in $(seq 60); do
    capture
    shown=0 hidden=0
    for f in "${flashing[@]}"; do
        read -r r i <<<"$f"
        g=$(glyph_row "$r") c=$(colour_row "$r")
        [[ "${g:i:1}" == "∙" && "${c:i:1}" == "a" ]] && shown=$((shown + 1))
        [[ "${g:i:1}" == " " && "${c:i:1}" == " " ]] && hidden=$((hidden + 1))
    done
    ((shown == 10)) && lit=yes
    ((hidden == 10)) && dark=yes
    ((shown + hidden == 10)) || fail "flashing dots: $shown lit and $hidden dark in one picture"
    [[ -n "$lit" && -n "$dark" ]] && break
    sleep 0.09
done
[[ -n "$lit" ]] || fail "the flashing dots never showed light green"
[[ -n "$dark" ]] || fail "the flashing dots never went dark"

### Arrows move the face: one way along its row, then back. The first way is away from the
### nearer chaser on that row: a chaser out of the box early (a loaded machine) would otherwise
### catch the face before a picture shows it moved. A picture counts only while no life is lost, so
### a face caught and put back at its start is never taken for a move; a catch means another try.
lives_now() { glyph_row 25 | grep -o "☺" | wc -l; }
# beyond WAY FROM TO: whether column TO lies beyond FROM in the direction of the key WAY.
beyond() { if [[ "$1" == Left ]]; then (($3 < $2)); else (($3 > $2)); fi; }
# follow KEY ROW FROM: presses KEY and waits for the face on ROW beyond column FROM, setting `got`;
# 0 when seen, 1 when not, 2 when a life was lost meanwhile.
follow() {
    local r c
    keys "$1"
    got=""
    for _ in $(seq 50); do
        capture
        (($(lives_now) == lives)) || return 2
        read -r r c <<<"$(face)"
        if [[ -n "${r:-}" && "$r" == "$2" ]] && beyond "$1" "$3" "$c"; then got=$c; return 0; fi
        sleep 0.1
    done
    return 1
}
for attempt in 1 2 3; do
    capture
    read -r start_row start_col <<<"$(face)"
    [[ -n "${start_row:-}" ]] || fail "no face on the playfield"
    lives=$(lives_now)
    row_now=$(glyph_row "$start_row")
    left_gap=999 right_gap=999
    for ((i = 0; i < ${#row_now}; i++)); do
        [[ "${row_now:i:1}" == [♥♦♣♠] ]] || continue
        d=$((start_col - 1 - i))
        ((d > 0 && d < left_gap)) && left_gap=$d
        ((d < 0 && -d < right_gap)) && right_gap=$((-d))
    done
    if ((left_gap < right_gap)); then first=Right second=Left; else first=Left second=Right; fi
    follow "$first" "$start_row" "$start_col"
    rc=$?
    ((rc == 1)) && fail "$first did not move the face from $start_row $start_col"
    key=$first
    if ((rc == 0)); then
        moved=$got key=$second
        follow "$second" "$start_row" "$moved"
        rc=$?
        ((rc == 1)) && fail "$second did not move the face back from $start_row $moved"
        ((rc == 0)) && break
    fi
    echo "try $attempt: the face was caught while the arrows were tried; again once it is back"
    ((attempt < 3)) || fail "the face was caught in each of three tries of the arrows, the last before a picture showed $key moving it"
    # The catch's sequence ends and the face is back at its start.
    for _ in $(seq 50); do
        capture
        [[ -n "$(face)" ]] && break
        sleep 0.1
    done
done

### Ctrl-C ends the game: "*Break*", status 0.
keys ctrl+c
window_exit 0 "*Break*"

### The close button ends it as Ctrl-C does.
start_window
wait_row 1 '^How fast' 20
"$CLOSE" "$WIN" || fail "close_window failed"
window_exit 0 "*Break*"

### SIGTERM: 143.
start_window
wait_row 1 '^How fast' 20
kill -TERM "$GAME"
window_exit 143 ""
echo PASS
