#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# --wav records what the game plays: the intro tune, played twice, read back note by note from
# the file, each at the pitch the speaker's timer makes of it and lasting its fast ticks (eighths
# of 79, sixteenths of 39 at tempo 190) to within one period of its wave.
source "$(dirname "$0")/lib.sh" "$1"
NOTES=$(realpath "$2")

start_game --mute --wav "$WORK/intro.wav"
type_speed 30000
# The intro's tune ends a little after its run: until its 32 notes are in the file, the last one
# ended (the file so far lists a note still sounding too, cut short): the standing player's first
# bump tone after it.
tune_recorded() { (($(recorded_notes "$NOTES" "$WORK/intro.wav" | wc -l) >= 33)); }
wait_until 10 "the intro's tune was not recorded whole" tune_recorded
tm send-keys C-c
expect_exit 0

"$NOTES" "$WORK/intro.wav" > "$WORK/notes" || fail "wav_notes could not read the recording"
tune="494 494 494 262 330 262 494 494 494 494 494 262 330 294 262 262"
ticks="79 79 79 39 39 39 79 79 79 79 79 39 79 79 79 79"
awk -v want="$tune $tune" -v lengths="$ticks $ticks" '
    BEGIN { n = split(want, w, " "); split(lengths, l, " ") }
    NR <= n {
        exact = 1193180 / int(1193180 / w[NR])
        if ($3 < exact * 0.998 || $3 > exact * 1.002) {
            printf "note %d at %.3f s: %.2f Hz, expected %.2f\n", NR, $1, $3, exact; bad = 1
        }
        seconds = l[NR] * 2048 / 1193180
        if ($2 < seconds - 1 / exact - 0.001 || $2 > seconds + 1 / exact + 0.001) {
            printf "note %d at %.3f s: %.4f s long, expected %.4f\n", NR, $1, $2, seconds; bad = 1
        }
    }
    END {
        if (NR < n) { printf "%d notes recorded, expected at least %d\n", NR, n; bad = 1 }
        exit bad
    }' "$WORK/notes" || fail "the recording does not hold the intro tune twice: $(head -40 "$WORK/notes")"
echo PASS
