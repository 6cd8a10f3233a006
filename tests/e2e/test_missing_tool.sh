#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# An end-to-end test on a machine without one of its tools is skipped, not failed: with that
# tool taken off the PATH, the script ends with status 77 (ctest's skip) and names the tool.
set -u
source "$(dirname "$0")/need.sh"
need_tools tmux Xvfb
E2E=$(realpath "$(dirname "$0")")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

# path_without TOOL: a folder of links to every program on the PATH but TOOL (the first of a
# name wins, as on the PATH).
path_without() {
    local bin=$WORK/without-$1 dir
    mkdir -p "$bin"
    for dir in ${PATH//:/ } /usr/sbin /sbin; do
        [ -d "$dir" ] || continue
        find "$dir"/ -maxdepth 1 \( -type f -o -type l \) ! -name "$1" -exec ln -s -t "$bin" {} + 2>/dev/null
    done
    echo "$bin"
}

# script  tool it needs
cases="test_start_and_break.sh tmux
test_game.sh tmux
test_window.sh Xvfb
test_window.sh xdotool"
while read -r script tool; do
    bin=$(path_without "$tool")
    PATH=$bin bash "$E2E/$script" "$@" >"$WORK/out" 2>&1 </dev/null
    status=$?
    [ $status -eq 77 ] || fail "$script without $tool ended with status $status, not 77: $(tail -n 3 "$WORK/out")"
    grep -qx "SKIP: $tool is not installed (scripts/install-deps installs it)" "$WORK/out" ||
        fail "$script without $tool does not name it: $(tail -n 3 "$WORK/out")"
done <<<"$cases"
echo PASS
