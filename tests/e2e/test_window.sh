#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window under a private Xvfb: its pixels are read back cell by cell against the VGA font
# (window_cells) and must give the Screen the game draws: the prompt with the cursor after it,
# the playfield of the map in grey with the flashing dots light green in one blink half and black
# in the other, the title in bright white. Arrows move the face; Ctrl-C and the close button end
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
XVFB=""
GAME=""

cleanup() {
    [[ -n "$GAME" ]] && kill -KILL "$GAME" 2>/dev/null
    [[ -n "$XVFB" ]] && kill -TERM "$XVFB" 2>/dev/null && wait "$XVFB" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    if [[ -s "$WORK/cells" ]]; then
        echo "--- the window last read:"
        cat "$WORK/cells"
    fi
    [[ -s "$WORK/out" ]] && { echo "--- stdout:"; cat -A "$WORK/out" | tail -5; }
    [[ -s "$WORK/err" ]] && { echo "--- stderr:"; cat "$WORK/err"; }
    if [[ -n "$XVFB" ]]; then
        kill -0 "$XVFB" 2>/dev/null || echo "--- Xvfb ($XVFB) has ended"
        [[ -s "$WORK/xvfb.log" ]] && { echo "--- Xvfb:"; tail -5 "$WORK/xvfb.log"; }
    fi
    exit 1
}

# Without a display: one line, status 1, nothing started.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$BIN" --window --mute </dev/null \
    >"$WORK/out" 2>"$WORK/err"
rc=$?
((rc == 1)) || fail "without a display the status is $rc, expected 1"
[[ ! -s "$WORK/out" ]] || fail "without a display something went to standard output"
(($(wc -l < "$WORK/err") == 1)) && grep -q "no display" "$WORK/err" ||
    fail "without a display standard error shows: $(cat "$WORK/err")"
# A display that cannot be opened is no display either (SDL would fall back to an invisible one).
DISPLAY=:65000 "$BIN" --window --mute </dev/null >"$WORK/out" 2>"$WORK/err"
rc=$?
((rc == 1)) || fail "with a display that cannot be opened the status is $rc, expected 1"
(($(wc -l < "$WORK/err") == 1)) || fail "a display that cannot be opened: $(cat "$WORK/err")"

# A private X server on a free display number. With several X servers starting and ending at
# once, one that took a number and answered has been seen to take no connection a moment later,
# so copies of this test (other checkouts' suites, a sanitizer run) take turns: the lock is held
# until this one ends. A server that does not answer is ended and another started.
start_xvfb() {
    local try
    if [[ -z "${LOCKED:-}" ]]; then
        exec 9>"${TMPDIR:-/tmp}/dotvore-window-test.lock"
        flock 9
        LOCKED=yes
    fi
    for try in $(seq 5); do
        : > "$WORK/display"
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" 9>&- &
        XVFB=$!
        for _ in $(seq 100); do
            [[ -s "$WORK/display" ]] && break
            kill -0 "$XVFB" 2>/dev/null || break
            sleep 0.1
        done
        if [[ -s "$WORK/display" ]]; then
            export DISPLAY=":$(head -1 "$WORK/display")"
            for _ in $(seq 30); do
                xdpyinfo >/dev/null 2>&1 && return 0
                kill -0 "$XVFB" 2>/dev/null || break
                sleep 0.1
            done
        fi
        kill -TERM "$XVFB" 2>/dev/null
        wait "$XVFB" 2>/dev/null
        XVFB=""
        sleep 0.$((RANDOM % 10))
    done
    fail "no Xvfb would start: $(cat "$WORK/xvfb.log")"
}
start_xvfb
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

# start_window: the game in a window, made 720 x 400 so every window pixel is one of the PC's.
start_window() {
    : > "$WORK/cells"
    "$BIN" --window --mute </dev/null >"$WORK/out" 2>"$WORK/err" 9>&- &
    GAME=$!
    WIN=""
    for _ in $(seq 200); do
        WIN=$(xdotool search --name '^DOTVORE$' 2>/dev/null | head -1)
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

# capture: the window read back into $WORK/cells (25 glyph rows, 25 colour rows, the cursor);
# every cell must be a glyph of the font. try_capture: the same, failing quietly, for a window
# that may still show what it drew before its new size.
try_capture() {
    xwd -id "$WIN" -silent > "$WORK/shot.xwd" 2>/dev/null && "$CELLS" "$WORK/shot.xwd" > "$WORK/cells"
}
capture() {
    try_capture || fail "a cell of the window is no glyph of the font"
}
glyph_row() { sed -n "${1}p" "$WORK/cells"; }
colour_row() { sed -n "$((25 + $1))p" "$WORK/cells"; }
cursor() { sed -n 51p "$WORK/cells"; }

# wait_row ROW REGEX [SECONDS]: until the window's row matches.
wait_row() {
    local deadline=$((SECONDS + ${3:-30}))
    while ((SECONDS < deadline)); do
        try_capture && [[ "$(glyph_row "$1")" =~ $2 ]] && return 0
        sleep 0.2
    done
    fail "row $1 never matched /$2/"
}

# expect_exit STATUS LAST_LINE: the game ends with STATUS, its last line on standard output.
expect_exit() {
    local rc
    for _ in $(seq 300); do
        kill -0 "$GAME" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$GAME" 2>/dev/null && fail "the game did not end"
    wait "$GAME"
    rc=$?
    GAME=""
    ((rc == $1)) || fail "exit status $rc, expected $1"
    [[ "$(tail -1 "$WORK/out")" == "$2" ]] || fail "last line \"$(tail -1 "$WORK/out")\", expected \"$2\""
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
xdotool type --window "$WIN" 10000
xdotool key --window "$WIN" Return
wait_row 25 '^dots 468' 90
capture
actors="☺☻♥♦♣♠"
row=0
while IFS= read -r want <&3 && IFS= read -r want_attr <&4; do
    row=$((row + 1))
    got=$(glyph_row "$row")
    got_colour=$(colour_row "$row")
    for ((i = 0; i < 80; i++)); do
        w=${want:i:1} g=${got:i:1} wa=${want_attr:i:1} gc=${got_colour:i:1}
        where="row $row column $((i + 1)) shows \"$g\" in colour \"$gc\", the map has \"$w\" ($wa)"
        if [[ "$w" == "$g" ]]; then
            if [[ "$g" == " " ]]; then
                [[ "$gc" == " " ]] || fail "$where"
            elif [[ "$wa" == "F" ]]; then
                [[ "$gc" == "a" ]] || fail "$where: a flashing dot is light green"
            else
                [[ "$gc" == "7" ]] || fail "$where: the maze is grey"
            fi
        elif [[ "$actors" == *"$g"* && ("$w" == "∙" || "$w" == " ") && $((i % 2)) == 0 ]]; then
            continue  # an actor on a key column
        elif [[ "$w" == "∙" && "$g" == " " && "$wa" == "F" ]]; then
            continue  # a flashing dot in its dark half
        else
            fail "$where"
        fi
    done
done 3<"$FIXTURES/playfield.txt" 4<"$FIXTURES/playfield_flash.txt"
((row == 24)) || fail "compared $row rows of the map, expected 24"

# Row 25: the title in bright white, everything else in grey.
status=$(glyph_row 25) status_colour=$(colour_row 25)
[[ "${status:27:18}" == "    D O T V O R E " ]] || fail "row 25 shows \"$status\""
[[ "${status_colour:27:18}" == "    f f f f f f f " ]] || fail "the title's colours: ${status_colour:27:18}"
[[ "${status_colour:0:27}${status_colour:45:35}" =~ ^[7\ ]+$ ]] || fail "row 25's colours: $status_colour"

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

### Arrows move the face: left, then right.
capture
read -r start_row start_col <<<"$(face)"
[[ -n "${start_row:-}" ]] || fail "no face on the playfield"
xdotool key --window "$WIN" Left
moved=""
for _ in $(seq 50); do
    capture
    read -r r c <<<"$(face)"
    if [[ -n "${r:-}" && "$r" == "$start_row" ]] && ((c < start_col)); then moved=$c; break; fi
    sleep 0.1
done
[[ -n "$moved" ]] || fail "Left did not move the face from $start_row $start_col"
xdotool key --window "$WIN" Right
back=""
for _ in $(seq 50); do
    capture
    read -r r c <<<"$(face)"
    if [[ -n "${r:-}" && "$r" == "$start_row" ]] && ((c > moved)); then back=$c; break; fi
    sleep 0.1
done
[[ -n "$back" ]] || fail "Right did not move the face back from $start_row $moved"

### Ctrl-C ends the game: "*Break*", status 0.
xdotool key --window "$WIN" ctrl+c
expect_exit 0 "*Break*"

### The close button ends it as Ctrl-C does.
start_window
wait_row 1 '^How fast' 20
"$CLOSE" "$WIN" || fail "close_window failed"
expect_exit 0 "*Break*"

### SIGTERM: 143.
start_window
wait_row 1 '^How fast' 20
kill -TERM "$GAME"
expect_exit 143 ""
echo PASS
