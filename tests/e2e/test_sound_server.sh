#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Through a real sound server: a private PulseAudio with a null sink, the game on SDL's own
# driver for it, the sink's monitor recorded. The recorder starts only once the game has opened
# its stream and a player would have read the question, so a server slow to read a new stream
# is the game's to cope with. The monitor holds the intro's 32 notes at their pitch and length,
# in step with the game's own --wav recording, sample for sample and without a dropout. Then the
# server is killed mid-game: the game plays on silently, and when the server is back the game
# finds it again and sounds through it; the exit leaves the terminal as it was. --sound-check
# plays through the server while it runs and fails, saying why, while it is gone.
source "$(dirname "$0")/lib.sh" "$1"
need_tools pulseaudio pactl parec
source "$(dirname "$0")/pulse.sh"
NOTES=$(realpath "$2")
ALIGN=$(dirname "$NOTES")/wav_align  # built beside wav_notes
stop_all() { pulse_record_stop; pulse_stop; cleanup; }
trap stop_all EXIT

pulse_start "$WORK/pulse" || fail "no sound server"
# --sound-check names the server's device and plays through it, without a terminal.
check=$(env -u SDL_AUDIODRIVER $(pulse_env) "$BIN" --sound-check </dev/null) ||
    fail "--sound-check failed with the server up: $check"
grep -q "^sound check: played through pulseaudio: " <<<"$check" || fail "--sound-check said: $check"
new_session "env -u SDL_AUDIODRIVER $(pulse_env) $WORK/run.sh $BIN --wav $WORK/game.wav"
pid=$(game_pid)
wait_for "How fast (0-30000)?"
has_stream() { (($(pulse_streams) >= 1)); }
wait_until 10 "the game opened no stream on the server" has_stream
sleep 1.5
pulse_record "$WORK/monitor1.raw"
has_recorder() { (($(pulse_ctl list short source-outputs 2>/dev/null | wc -l) >= 1)); }
wait_until 10 "the recorder did not start" has_recorder
tm send-keys 30000 Enter
wait_for "dots" 30
sleep 1.5  # the second play of the tune ends soon after the playfield shows
pulse_record_stop

# The intro's tune twice, as the speaker's timer makes it, on the monitor and in the game's file.
intro_notes() {  # intro_notes NOTES-FILE LABEL
    local tune="494 494 494 262 330 262 494 494 494 494 494 262 330 294 262 262"
    local ticks="79 79 79 39 39 39 79 79 79 79 79 39 79 79 79 79"
    awk -v want="$tune $tune" -v lengths="$ticks $ticks" -v label="$2" '
        BEGIN { n = split(want, w, " "); split(lengths, l, " ") }
        NR <= n {
            exact = 1193180 / int(1193180 / w[NR])
            if ($3 < exact * 0.998 || $3 > exact * 1.002) {
                printf "%s note %d at %.3f s: %.2f Hz, expected %.2f\n", label, NR, $1, $3, exact; bad = 1
            }
            seconds = l[NR] * 2048 / 1193180
            if ($2 < seconds - 1 / exact - 0.001 || $2 > seconds + 1 / exact + 0.001) {
                printf "%s note %d at %.3f s: %.4f s long, expected %.4f\n", label, NR, $1, $2, seconds; bad = 1
            }
        }
        END {
            if (NR < n) { printf "%s: %d notes, expected at least %d\n", label, NR, n; bad = 1 }
            exit bad
        }' "$1"
}
"$NOTES" --raw 48000 "$WORK/monitor1.raw" > "$WORK/monitor1.notes" || fail "wav_notes could not read the monitor"
# The game goes on recording: its file's samples so far, without the header it updates.
tail -c +45 "$WORK/game.wav" > "$WORK/game.raw"
"$NOTES" --raw 48000 "$WORK/game.raw" > "$WORK/game.notes" || fail "wav_notes could not read the game's recording"
intro_notes "$WORK/monitor1.notes" monitor || fail "the monitor does not hold the intro: $(head -40 "$WORK/monitor1.notes")"
intro_notes "$WORK/game.notes" recording || fail "the recording does not hold the intro"
# Each note starts on the monitor as far after the first as in the game's recording.
paste -d ' ' "$WORK/monitor1.notes" "$WORK/game.notes" | head -32 | awk '
    NR == 1 { m0 = $1; g0 = $4 }
    { d = ($1 - m0) - ($4 - g0); if (d > 0.0005 || d < -0.0005) { printf "note %d out of step by %.4f s\n", NR, d; bad = 1 } }
    END { exit bad }' || fail "the monitor's notes are out of step with the recording"
# And sample for sample, with no dropout.
read -r _ _ _ compared _ underruns _ lost _ _ _ unmatched < <("$ALIGN" "$WORK/game.wav" "$WORK/monitor1.raw") ||
    fail "the monitor does not line up with the recording"
((compared > 4 * 48000)) || fail "only $compared samples of the monitor match the recording"
((underruns == 0 && lost == 0 && unmatched == 0)) ||
    fail "the monitor parts from the recording: $underruns dropouts, $lost gaps, $unmatched unmatched"

# The server dies mid-game: the game plays on, silently, and keeps its terminal.
grep -q SDLAudio /proc/"$pid"/task/*/comm || fail "the game plays through no device"
pulse_stop KILL
before=$(screen)
sleep 2
kill -0 "$pid" 2>/dev/null || fail "the game ended with the server"
no_device() { ! grep -q SDLAudio /proc/"$pid"/task/*/comm 2>/dev/null; }
wait_until 10 "the game kept the device of the dead server" no_device
wait_until 10 "the game stands still without its server" eval '[[ "$(screen)" != "$before" ]]'
screen | grep -qF "dots" || fail "the playfield is gone"
# Meanwhile --sound-check tells why there is no sound, and fails.
env -u SDL_AUDIODRIVER $(pulse_env) "$BIN" --sound-check </dev/null >"$WORK/check" &&
    fail "--sound-check succeeded without a server: $(cat "$WORK/check")"
grep -q "^sound check: no sound device (" "$WORK/check" || fail "--sound-check said: $(cat "$WORK/check")"

# The server is back: within a few seconds the game sounds through it again.
pulse_start "$WORK/pulse" || fail "the sound server did not start again"
wait_until 20 "the game did not come back to the server" has_stream
pulse_record "$WORK/monitor2.raw"
wait_until 10 "the recorder did not start again" has_recorder
sleep 3
tm send-keys C-c
expect_exit 0
pulse_record_stop
# Since its return the server plays the game's sound again: the bump tone of the standing player
# (4000 Hz for 6 fast ticks, about 10.3 ms), pass after pass.
"$NOTES" --raw 48000 "$WORK/monitor2.raw" > "$WORK/monitor2.notes" || fail "wav_notes could not read the monitor"
awk 'BEGIN { exact = 1193180 / int(1193180 / 4000) }
     $3 > exact * 0.998 && $3 < exact * 1.002 && $2 > 0.0098 && $2 < 0.0108 { n++ }
     END { exit n >= 3 ? 0 : 1 }' "$WORK/monitor2.notes" ||
    fail "no sound of the game's on the server after its return: $(head "$WORK/monitor2.notes")"
echo PASS
