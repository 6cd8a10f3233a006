#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Through a real sound server: a private PulseAudio with a null sink, the game on SDL's own
# driver for it, the sink's monitor recorded. The recorder starts only once the game has opened
# its stream and a player would have read the question, so a server slow to read a new stream
# is the game's to cope with. The game's own --wav recording (every block it handed to the
# device) holds the intro's 32 notes at their pitch and length, and the monitor holds the
# recording sample for sample. Where the monitor parts from it, or can no longer be followed,
# the server's own log (underruns and rewinds of its streams, with times) tells whose doing it
# was: a parting within a second of a trouble the server logged is the server's, which a loaded
# machine may cause (a private server gets no realtime priority), and is shown but passes; any
# other means the game dropped or repeated samples, and fails. Then the
# server is killed mid-game: the game plays on silently, and when the server is back the game
# finds it again and sounds through it; the exit leaves the terminal as it was. --sound-check
# fails, saying why, while the server is gone, and plays through it once it is back.
source "$(dirname "$0")/lib.sh" "$1"
need_tools pulseaudio pactl parec
source "$(dirname "$0")/pulse.sh"
NOTES=$(realpath "$2")
ALIGN=$(dirname "$NOTES")/wav_align  # built beside wav_notes
stop_all() { pulse_record_stop; pulse_stop; cleanup; }
trap stop_all EXIT

export PULSE_DEBUG_LOG=1  # the server's log, with times, tells its own underruns and rewinds
pulse_start "$WORK/pulse" || fail "no sound server"
new_session "env -u SDL_AUDIODRIVER $(pulse_env) $WORK/run.sh $BIN --wav $WORK/game.wav"
pid=$(game_pid)
wait_for "How fast (0-30000)?"
game_stream() { pulse_ctl list sink-inputs 2>/dev/null | grep -qF "application.process.id = \"$pid\""; }
wait_until 10 "the game opened no stream on the server" game_stream
stream_seen=${EPOCHREALTIME//[.,]/}
# The recorder starts once the stream has been open 1.5 s, as long as a player reads the question.
left=$((stream_seen + 1500000 - ${EPOCHREALTIME//[.,]/}))
((left <= 0)) || sleep "$(printf '%d.%06d' $((left / 1000000)) $((left % 1000000)))"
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
# The game's own account first: what it handed to the device is the tune, note for note.
tail -c +45 "$WORK/game.wav" > "$WORK/game.raw"  # its samples so far, without the header it updates
"$NOTES" --raw 48000 "$WORK/game.raw" > "$WORK/game.notes" || fail "wav_notes could not read the game's recording"
intro_notes "$WORK/game.notes" recording || fail "the recording does not hold the intro: $(head -40 "$WORK/game.notes")"

# Then the server's: the monitor lines up with the recording sample for sample. Each place where
# they part, at M seconds of the monitor, happened at about PULSE_REC_STARTED + M on the wall
# clock; the server's troubles logged since the recorder started are set beside it.
"$ALIGN" "$WORK/game.wav" "$WORK/monitor1.raw" >"$WORK/align" 2>"$WORK/partings" ||
    fail "the monitor does not line up with the recording: $(cat "$WORK/partings")"
read -r _ _ _ compared _ underruns _ lost _ _ _ unmatched <"$WORK/align"
pulse_troubles | awk -v from="$PULSE_REC_STARTED" '$1 >= from' >"$WORK/troubles"
sed -n 's/^wav_align: at \([0-9.]*\) s of the recording (\([0-9.]*\) s of the monitor) the monitor \(.*\)$/\1 \2 \3/p' \
    "$WORK/partings" | awk -v rec="$PULSE_REC_STARTED" -v troubles="$WORK/troubles" '
    BEGIN { while ((getline line < troubles) > 0) { split(line, f, " "); t[++n] = f[1]; what[n] = line } }
    {
        wall = rec + $2 * 1000000; near = ""
        for (i = 1; i <= n; i++) if (t[i] > wall - 1000000 && t[i] < wall + 1000000) { near = what[i]; break }
        sub(/^[0-9]+ /, "", near)
        if (near != "") { printf "server: at %.3f s of the recording the monitor %s %s %s %s; the server logged: %s\n", $1, $3, $4, $5, $6, near }
        else { printf "game: at %.3f s of the recording the monitor %s %s %s %s, and the server logged no trouble near it\n", $1, $3, $4, $5, $6; bad = 1 }
    }
    END { exit bad }' >"$WORK/verdicts"
verdict=$?
cat "$WORK/verdicts"
((verdict == 0)) || fail "the game dropped or repeated samples on their way to the server: $(grep '^game:' "$WORK/verdicts")"
# Where the monitor could not be followed any more (the rest never played, or a server in
# trouble broke it from there on), the server's troubles have answered for it above; otherwise
# the comparison ran to the monitor's end and covers the tune.
if ((unmatched == 0)); then
    ((compared > 4 * 48000)) ||
        fail "only $compared samples of the monitor match the recording: $(cat "$WORK/partings")"
else
    echo "compared $compared samples before the monitor was lost track of under the server's troubles"
fi
if ((underruns + lost == 0)); then
    # Nothing parted: the monitor holds the tune as the recording does, in step with it.
    "$NOTES" --raw 48000 "$WORK/monitor1.raw" > "$WORK/monitor1.notes" || fail "wav_notes could not read the monitor"
    intro_notes "$WORK/monitor1.notes" monitor || fail "the monitor does not hold the intro: $(head -40 "$WORK/monitor1.notes")"
    paste -d ' ' "$WORK/monitor1.notes" "$WORK/game.notes" | head -32 | awk '
        NR == 1 { m0 = $1; g0 = $4 }
        { d = ($1 - m0) - ($4 - g0); if (d > 0.0005 || d < -0.0005) { printf "note %d out of step by %.4f s\n", NR, d; bad = 1 } }
        END { exit bad }' || fail "the monitor's notes are out of step with the recording"
else
    echo "the server parted from the game's samples $((underruns + lost)) times under its own troubles; the game delivered every sample"
fi

# The server dies mid-game: the game plays on, silently, and keeps its terminal.
grep -q SDLAudio /proc/"$pid"/task/*/comm || fail "the game plays through no device"
pulse_stop KILL
before=$(screen)
no_device() { ! grep -q SDLAudio /proc/"$pid"/task/*/comm 2>/dev/null; }
wait_until 10 "the game kept the device of the dead server" no_device
moved_on() { [[ "$(screen)" != "$before" ]]; }
wait_until 10 "the game stands still without its server" moved_on
kill -0 "$pid" 2>/dev/null || fail "the game ended with the server"
screen | grep -qF "dots" || fail "the playfield is gone"
# Meanwhile --sound-check tells why there is no sound, and fails.
pulse_run env -u SDL_AUDIODRIVER "$BIN" --sound-check </dev/null >"$WORK/check" &&
    fail "--sound-check succeeded without a server: $(cat "$WORK/check")"
grep -q "^sound check: no sound device (" "$WORK/check" || fail "--sound-check said: $(cat "$WORK/check")"

# The server is back: --sound-check names its device and plays through it, without a terminal,
# while the game finds the server again (over before the recorder starts); within a few seconds
# the game sounds through it again.
pulse_start "$WORK/pulse" || fail "the sound server did not start again"
pulse_run env -u SDL_AUDIODRIVER "$BIN" --sound-check </dev/null >"$WORK/check" &
check_pid=$!
wait_until 20 "the game did not come back to the server" game_stream
wait "$check_pid" || fail "--sound-check failed with the server up: $(cat "$WORK/check")"
grep -q "^sound check: played through pulseaudio: " "$WORK/check" || fail "--sound-check said: $(cat "$WORK/check")"
pulse_record "$WORK/monitor2.raw"
wait_until 10 "the recorder did not start again" has_recorder
# Since its return the server plays the game's sound again: the bump tone of the standing player
# (4000 Hz for 6 fast ticks, about 10.3 ms), pass after pass.
bump_tones_played() {  # bump_tones_played MONITOR: at least three bump tones on it
    "$NOTES" --raw 48000 "$1" > "$1.notes" || fail "wav_notes could not read the monitor"
    awk 'BEGIN { exact = 1193180 / int(1193180 / 4000) }
         $3 > exact * 0.998 && $3 < exact * 1.002 && $2 > 0.0098 && $2 < 0.0108 { n++ }
         END { exit n >= 3 ? 0 : 1 }' "$1.notes"
}
wait_until 20 "no sound of the game's on the server after its return" bump_tones_played "$WORK/monitor2.raw"
tm send-keys C-c
expect_exit 0
pulse_record_stop
bump_tones_played "$WORK/monitor2.raw" ||
    fail "no sound of the game's on the server after its return: $(head "$WORK/monitor2.raw.notes")"
echo PASS
