#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The soak's games come out the same in the page's build under node as in the native build:
# the same games won and lost, in the same number of passes.
#   soak_same_as_native.sh NODE WEB_SOAK_JS NATIVE_SOAK GAMES
set -euo pipefail
node=$1 web=$2 native=$3 games=$4
# Skipped (77) when no native build is there to compare with (`make web` alone).
[ -x "$native" ] || { echo "no native soak at $native: nothing to compare with"; exit 77; }
summary() { grep '^soak:' | sed 's/ in [0-9.]* s:.*//'; }
native_line=$("$native" --soak-games="$games" | summary)
web_line=$("$node" --no-experimental-fetch "$web" --soak-games="$games" | summary)
echo "native: $native_line"
echo "web:    $web_line"
[ -n "$native_line" ] || { echo "FAIL: the native soak printed no summary"; exit 1; }
[ "$native_line" = "$web_line" ] || { echo "FAIL: the two builds played different games"; exit 1; }
echo PASS
