# SPDX-License-Identifier: GPL-2.0-or-later
# shellcheck shell=bash
# Shared helpers of the window's end-to-end tests and figures: private desktops (an Xvfb on a free
# display number, openbox in it, or weston's x11 backend in it with a runtime folder of its own),
# the game started in a window and read back cell by cell, and its ending. Everything started
# here is ended by its own process id in desktop_stop.
# Usage: WORK=... CELLS=... source window.sh. It ends what it started and removes $WORK when the
# caller exits (a tmux server of lib.sh's too); a caller without a fail() of its own gets one that
# shows what the game and the servers left.

XVFB="" WM="" WESTON="" GAME=""

window_cleanup() {
    desktop_stop
    [[ -n "${SOCK:-}" ]] && tmux -L "$SOCK" kill-server 2>/dev/null
    rm -rf "$WORK"
}
trap window_cleanup EXIT

if ! declare -F fail >/dev/null; then
    fail() {
        echo "FAIL: $*"
        [[ -s "$WORK/cells" ]] && { echo "--- the window last read:"; cat "$WORK/cells"; }
        [[ -s "$WORK/out" ]] && { echo "--- stdout:"; cat -A "$WORK/out" | tail -5; }
        [[ -s "$WORK/err" ]] && { echo "--- stderr:"; cat "$WORK/err"; }
        if [[ -n "$XVFB" ]]; then
            kill -0 "$XVFB" 2>/dev/null || echo "--- Xvfb ($XVFB) has ended"
            [[ -s "$WORK/xvfb.log" ]] && { echo "--- Xvfb:"; tail -5 "$WORK/xvfb.log"; }
        fi
        [[ -s "$WORK/weston.log" ]] && { echo "--- weston:"; tail -5 "$WORK/weston.log"; }
        exit 1
    }
fi

desktop_stop() {
    [[ -n "$GAME" ]] && kill -KILL "$GAME" 2>/dev/null && wait "$GAME" 2>/dev/null
    [[ -n "$WESTON" ]] && kill -TERM "$WESTON" 2>/dev/null && wait "$WESTON" 2>/dev/null
    [[ -n "$WM" ]] && kill -TERM "$WM" 2>/dev/null && wait "$WM" 2>/dev/null
    [[ -n "$XVFB" ]] && kill -TERM "$XVFB" 2>/dev/null && wait "$XVFB" 2>/dev/null
    GAME="" WESTON="" WM="" XVFB=""
}

# start_xvfb [WxH]: a private X server on a free display number; sets DISPLAY. It listens on
# Linux's abstract socket only: a file socket in /tmp/.X11-unix could be removed by another
# server ending on the same number just as this one took it (seen with many servers starting
# and ending at once), so tests and other checkouts' suites run side by side. It never resets
# (a server resetting as its last client leaves refuses the next one for a moment). A server
# that does not answer is ended and another started.
start_xvfb() {
    for _ in $(seq 5); do
        : > "$WORK/display"
        Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp -nolisten unix -noreset \
            3>"$WORK/display" 2>"$WORK/xvfb.log" &
        XVFB=$!
        for _ in $(seq 100); do
            [[ -s "$WORK/display" ]] && break
            kill -0 "$XVFB" 2>/dev/null || break
            sleep 0.1
        done
        if [[ -s "$WORK/display" ]]; then
            DISPLAY=":$(head -1 "$WORK/display")"
            export DISPLAY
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

# start_openbox: a window manager in the private X server, as a desktop has one; returns once it
# manages the screen. On a loaded machine openbox has been seen to find the fresh server taking
# no connection yet: it is started again, at most three times, once the server answers.
start_openbox() {
    local try
    for try in 1 2 3; do
        openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
        WM=$!
        for _ in $(seq 100); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
            kill -0 "$WM" 2>/dev/null || break
            sleep 0.1
        done
        echo "openbox did not start (try $try): $(tail -1 "$WORK/openbox.log")"
        kill -TERM "$WM" 2>/dev/null
        wait "$WM" 2>/dev/null
        WM=""
        for _ in $(seq 50); do
            xdpyinfo >/dev/null 2>&1 && break
            sleep 0.1
        done
    done
    fail "openbox did not start: $(cat "$WORK/openbox.log")"
}

# start_weston WxH: a Wayland compositor shown in the private X server (weston's x11 backend
# gives it a seat; its headless backend has none), with a runtime folder of its own. The kiosk
# shell shows one window at a time filling the output, so a 720 x 400 output shows the PC's
# raster itself. Sets WESTON_WINDOW (its X window, which takes the keys) and WAYLAND_NAME.
start_weston() {
    [[ -d "$WORK/runtime" ]] || mkdir -m 700 "$WORK/runtime"
    local try
    for try in 1 2 3; do
        WAYLAND_NAME="dotvore-$$-$RANDOM"
        XDG_RUNTIME_DIR="$WORK/runtime" weston --backend=x11-backend.so --use-pixman \
            --socket="$WAYLAND_NAME" --width="${1%x*}" --height="${1#*x}" \
            --shell=kiosk-shell.so --idle-time=0 --no-config >"$WORK/weston.log" 2>&1 &
        WESTON=$!
        WESTON_WINDOW=""
        for _ in $(seq 100); do
            WESTON_WINDOW=$(xwininfo -root -tree 2>/dev/null |
                awk '/"Weston Compositor/ { print $1; exit }')
            [[ -n "$WESTON_WINDOW" && -S "$WORK/runtime/$WAYLAND_NAME" ]] && break
            kill -0 "$WESTON" 2>/dev/null || break
            sleep 0.1
        done
        if [[ -n "$WESTON_WINDOW" && -S "$WORK/runtime/$WAYLAND_NAME" ]] &&
            kill -0 "$WESTON" 2>/dev/null; then
            # Keys reach a Wayland client only through weston's seat: X's keyboard focus is
            # given to weston's window. weston's own pointer (where it draws the client's
            # cursor) is moved off the text into the output's corner, and X's off the window.
            xdotool mousemove --window "$WESTON_WINDOW" "$((${1%x*} - 1))" "$((${1#*x} - 1))"
            xdotool mousemove 1279 1023
            xdotool windowfocus --sync "$WESTON_WINDOW" && return 0
        fi
        # Not started: ended and tried again, its log kept for a failure.
        echo "weston did not start (try $try): $(tail -3 "$WORK/weston.log")"
        kill -TERM "$WESTON" 2>/dev/null
        wait "$WESTON" 2>/dev/null
        WESTON=""
        sleep 0.$((RANDOM % 10))
    done
    fail "weston would not start: $(tail -5 "$WORK/weston.log")"
}

# window_game ARGS...: the game in the background, standard output and error kept in $WORK, its
# environment changed by the `env` arguments in the array GAME_ENV.
GAME_ENV=()
window_game() {
    GAME_ARGS=("$@")
    env "${GAME_ENV[@]}" "$BIN" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" &
    GAME=$!
}

# game_window: the game's X window, once it is shown; sets WIN. Only a window of the game's own
# process counts: a loaded X server may still show the window of a game that has just ended.
# A window manager that has only just started has been seen (with many X servers starting at
# once) to lose the request to show a new window: the game then waits inside SDL for ever, its
# window made but never shown, while openbox sits idle. Such a game is ended and started again,
# with the same arguments, at most twice.
game_window() {
    local try
    for try in 0 1 2; do
        WIN=""
        for _ in $(seq 200); do
            WIN=$(xdotool search --all --pid "$GAME" --name '^DOTVORE$' 2>/dev/null | head -1)
            [[ -n "$WIN" ]] && xwininfo -id "$WIN" 2>/dev/null | grep -q IsViewable && return 0
            kill -0 "$GAME" 2>/dev/null || fail "the game ended before its window opened"
            sleep 0.05
        done
        [[ -n "$WIN" && -n "${WM:-}" ]] || break
        echo "the window manager never showed the game's window $WIN; the game is started again"
        kill -KILL "$GAME" 2>/dev/null
        wait "$GAME" 2>/dev/null
        window_game "${GAME_ARGS[@]}"
    done
    fail "no window appeared"
}

# keys KEY... and type_keys TEXT: keys pressed in the game's window as a keyboard sends them: the
# window is given the focus, then each key goes down and up through XTEST. (`xdotool key --window`
# picks for every press and every release, by where the focus is at that moment, between XTEST
# and an event sent to the window: a key pressed one way and released the other stays down in
# the X server, and an Alt left down makes a later Ctrl-C a Ctrl-Alt-C, which is no break.)
keys() {
    xdotool windowfocus --sync "$WIN" || fail "cannot give the window the focus to press $*"
    xdotool key "$@" || fail "xdotool could not press $*"
}
type_keys() {
    xdotool windowfocus --sync "$WIN" || fail "cannot give the window the focus to type $1"
    xdotool type "$1" || fail "xdotool could not type $1"
}

# capture [WINDOW]: the window (or weston's) read back into $WORK/cells: 25 glyph rows, 25
# colour rows, the cursor. try_capture fails quietly, for a window that may still show what it
# drew before its new size.
try_capture() {
    xwd -id "${1:-$WIN}" -silent > "$WORK/shot.xwd" 2>/dev/null &&
        "$CELLS" "$WORK/shot.xwd" > "$WORK/cells" 2>/dev/null
}
capture() {
    try_capture "$@" || fail "a cell of the window is no glyph of the font"
}
glyph_row() { sed -n "${1}p" "$WORK/cells"; }
colour_row() { sed -n "$((25 + $1))p" "$WORK/cells"; }
cursor() { sed -n 51p "$WORK/cells"; }

# wait_row ROW REGEX [SECONDS] [WINDOW]: until the window's row matches.
wait_row() {
    local deadline=$((SECONDS + ${3:-30}))
    while ((SECONDS < deadline)); do
        try_capture "${4:-$WIN}" && [[ "$(glyph_row "$1")" =~ $2 ]] && return 0
        sleep 0.2
    done
    fail "row $1 never matched /$2/"
}

# wait_end [SECONDS]: until the game has ended; sets RC.
wait_end() {
    for _ in $(seq $((${1:-30} * 10))); do
        kill -0 "$GAME" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$GAME" 2>/dev/null && fail "the game did not end"
    wait "$GAME"
    RC=$?
    GAME=""
}

# window_exit STATUS LAST_LINE: the game ends with STATUS, its last line on standard output,
# and nothing on standard error but what the caller allows in $ALLOWED_ERR (a regex).
window_exit() {
    wait_end 30
    ((RC == $1)) || fail "exit status $RC, expected $1"
    [[ "$(tail -1 "$WORK/out")" == "$2" ]] || fail "last line \"$(tail -1 "$WORK/out")\", expected \"$2\""
    if grep -vE "${ALLOWED_ERR:-^$}" "$WORK/err" | grep -q .; then
        fail "standard error: $(cat "$WORK/err")"
    fi
}

# check_playfield: the last capture shows the map's playfield as the game draws it: the maze in
# grey, the flashing dots light green (or dark in their other half), actors only on key columns,
# the title in bright white on row 25.
check_playfield() {
    local actors="☺☻♥♦♣♠" row=0 want want_attr got got_colour i w g wa gc where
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
    local status status_colour
    status=$(glyph_row 25) status_colour=$(colour_row 25)
    [[ "${status:27:18}" == "    D O T V O R E " ]] || fail "row 25 shows \"$status\""
    [[ "${status_colour:27:18}" == "    f f f f f f f " ]] || fail "the title's colours: ${status_colour:27:18}"
    [[ "${status_colour:0:27}${status_colour:45:35}" =~ ^[7\ ]+$ ]] || fail "row 25's colours: $status_colour"
}
