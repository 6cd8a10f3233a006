#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window on a Wayland desktop without X: weston (x11 backend, in a private Xvfb, with its own
# runtime folder) and the game with only WAYLAND_DISPLAY set. Read back from weston's output: the
# prompt with the cursor after it, then the map's playfield; keys reach the game through weston's
# seat; Ctrl-C ends with "*Break*" and status 0. The compositor killed mid-game: the game's own
# line, status 1. Only this test's own servers are started and ended.
set -u
BIN=$(realpath "$1")
CELLS=$(realpath "$4")
FIXTURES=$(realpath "$(dirname "$0")/../fixtures")
export LC_ALL=C.UTF-8
source "$(dirname "$0")/need.sh"
need_tools Xvfb weston xdotool xdpyinfo xwd xwininfo
WORK=$(mktemp -d)
source "$(dirname "$0")/window.sh"

start_xvfb
start_weston 720x400
# A Wayland session without X: the game sees only the compositor.
# Under AddressSanitizer the game's leak check is off here: SDL unloads the Wayland and OpenGL
# libraries before the program ends, so their leftover allocations have no library name left to
# be suppressed by. The X11 window's tests keep the leak check on the game's own code.
LEAKS=()
[[ -n "${ASAN_OPTIONS:-}" ]] && LEAKS=(ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0")
GAME_ENV=(-u DISPLAY -u SDL_VIDEODRIVER WAYLAND_DISPLAY="$WAYLAND_NAME" XDG_RUNTIME_DIR="$WORK/runtime"
          "${LEAKS[@]}")
window_game --window --mute

### The prompt, the cursor after it: the game draws on Wayland.
# weston draws its pointer over the window's corner cell while the game shows it (the game hides
# it once it has been still for 2 s), so a capture with a cell that is no glyph is taken again;
# wait_row, too, reads only whole captures.
wait_row 1 '^How fast \(0-30000\)\? {61}$' 60 "$WESTON_WINDOW"
seen="" whole=""
deadline=$((SECONDS + 20))
while ((SECONDS < deadline)); do
    try_capture "$WESTON_WINDOW" || { sleep 0.05; continue; }
    whole=yes
    c=$(cursor)
    [[ "$c" == "cursor none" ]] && { sleep 0.05; continue; }
    [[ "$c" == "cursor 1 21" ]] || fail "the cursor shows at ${c#cursor }, expected 1 21"
    seen=yes
    break
done
[[ -n "$whole" ]] || capture "$WESTON_WINDOW"
[[ -n "$seen" ]] || fail "the cursor never showed at the prompt"

### Keys through weston's seat: the speed typed shows, then the playfield as the map has it.
xdotool type --delay 50 10000
wait_row 1 '^How fast \(0-30000\)\? 10000 {55}$' 10 "$WESTON_WINDOW"
xdotool key Return
wait_row 25 '^dots 468' 90 "$WESTON_WINDOW"
check_playfield  # on wait_row's whole capture

### Ctrl-C ends the game: "*Break*", status 0.
xdotool key ctrl+c
# libdecor names a missing plugin of its own on standard error; nothing else may be there.
ALLOWED_ERR='^(Couldn.t open plugin directory|No plugins found, falling back on no decorations)' \
    window_exit 0 "*Break*"

### The compositor going away mid-game: the game's own line, status 1.
kill -TERM "$WESTON"
wait "$WESTON" 2>/dev/null
start_weston 720x400
GAME_ENV=(-u DISPLAY -u SDL_VIDEODRIVER WAYLAND_DISPLAY="$WAYLAND_NAME" XDG_RUNTIME_DIR="$WORK/runtime"
          "${LEAKS[@]}")
window_game --window --mute
wait_row 1 '^How fast' 60 "$WESTON_WINDOW"
kill -KILL "$WESTON"
wait "$WESTON" 2>/dev/null
WESTON=""
wait_end
((RC == 1)) || fail "with the compositor gone the status is $RC, expected 1"
grep -qx "dotvore: the display went away" "$WORK/err" ||
    fail "with the compositor gone the game did not say the display went away"
echo PASS
