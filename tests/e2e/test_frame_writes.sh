#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A frame leaves the program in one write: during play the display thread never writes twice to
# the terminal between two of its sleeps. The game runs under strace (its child, so no special
# rights are needed); where tracing is not allowed, the test is skipped.
source "$(dirname "$0")/lib.sh" "$1"

need_tools strace
strace -f -qq -o /dev/null true 2>/dev/null || { echo "SKIP: tracing is not allowed here"; exit 77; }

# LeakSanitizer cannot run under a tracer (it stops the program at exit), so a sanitizer build is
# traced with its leak check off; every other test keeps it.
new_session "$WORK/run.sh env ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
  strace -f -qq -o $WORK/trace -e trace=write,futex $BIN --mute"
type_speed 10000
# From the intro into play; what the ending sends after the break request is left out.
sleep 1
from=$(wc -l < "$WORK/trace")
sleep 3
to=$(wc -l < "$WORK/trace")
tm send-keys C-c
expect_exit 0

# Per thread: the most writes to the terminal between two sleeps, and the writes counted. A frame
# drawn whole (a new game's playfield) outgrows ncurses' buffer of about 2.3 KB, which goes out
# each time it is full: a write of that size goes on in the next.
sed -n "$((from + 1)),${to}p" "$WORK/trace" | awk '
  / write\(1, / {
    writes++
    size = 0
    if (match($0, /, [0-9]+(\) = | <unfinished)/)) size = substr($0, RSTART + 2) + 0
    if (!full[$1]) { n[$1]++; if (n[$1] > most) most = n[$1] }
    full[$1] = size >= 2048
    next
  }
  /FUTEX_WAIT/ { n[$1] = 0 }
  END { print most + 0, writes + 0 }' > "$WORK/counts"
read -r most writes < "$WORK/counts"
((writes >= 10)) || fail "only $writes writes to the terminal in 3 s of play"
((most == 1)) || fail "a frame took $most writes to the terminal"
echo PASS
