# SPDX-License-Identifier: GPL-2.0-or-later
# shellcheck shell=bash disable=SC2034  # its variables are read by the scripts that source it
# A private PulseAudio server with one null sink, for tests and benchmarks that play through a
# real sound server: its own runtime folder, socket and client configuration, so it meets no
# other server on the machine. Only the server this file started is ever stopped.
# Usage: source tests/e2e/pulse.sh; pulse_start DIR; ...; pulse_stop
#   pulse_env      the environment a client needs, as NAME=VALUE words (for env or tmux)
#   pulse_run CMD  runs CMD... with that environment
#   pulse_record F starts recording the sink's monitor to F (raw 16-bit mono, 48 kHz)
#   pulse_record_stop  ends it once F holds what the sink played until the call (a recorder
#                  slowed by a loaded machine catches up first; at most 20 s are given)
#   pulse_troubles the server's own account of its streams' underruns and rewinds, one line each:
#                  the wall-clock time in microseconds, then the server's log line
# With PULSE_DEBUG_LOG=1 set before pulse_start, the server logs at debug level with times
# (pulse_troubles needs it). PULSE_STARTED and PULSE_REC_STARTED hold the wall-clock times
# (microseconds) at which the server and the recorder were started.

PULSE_DIR=""
PULSE_PID=""
PULSE_REC_PID=""
PULSE_SINK=dotvore
PULSE_STARTED=""
PULSE_REC_STARTED=""
PULSE_REC_FILE=""

pulse_env() {
    echo "XDG_RUNTIME_DIR=$PULSE_DIR HOME=$PULSE_DIR/home PULSE_SERVER=unix:$PULSE_DIR/pulse/native" \
         "PULSE_CLIENTCONFIG=$PULSE_DIR/client.conf PULSE_SINK=$PULSE_SINK"
}

pulse_run() {
    local vars
    read -ra vars <<<"$(pulse_env)"
    env "${vars[@]}" "$@"
}

# pulse_spawn CMD...: starts CMD... with that environment in the background, as a process of
# its own (so that $! is its pid).
pulse_spawn() {
    local vars
    read -ra vars <<<"$(pulse_env)"
    env "${vars[@]}" "$@" &
}

pulse_ctl() { pulse_run pactl "$@"; }

# pulse_start DIR: starts the server (again, after pulse_stop, in the same folder) and waits
# until it answers; fails when it does not within 10 s.
pulse_start() {
    PULSE_DIR=$1
    (umask 077 && mkdir -p "$PULSE_DIR/pulse" "$PULSE_DIR/home")
    echo "autospawn = no" > "$PULSE_DIR/client.conf"
    local debug=()
    [[ "${PULSE_DEBUG_LOG:-}" == 1 ]] && debug=(--log-level=debug --log-time=1)
    : >"$PULSE_DIR/server.log"
    PULSE_STARTED=${EPOCHREALTIME//[.,]/}
    pulse_spawn pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
        --disallow-exit=yes --log-target=file:"$PULSE_DIR/server.log" "${debug[@]}" \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$PULSE_DIR/pulse/native" \
        -L "module-null-sink sink_name=$PULSE_SINK rate=48000 channels=2" >/dev/null 2>&1
    PULSE_PID=$!
    for _ in $(seq 100); do
        pulse_ctl info >/dev/null 2>&1 && pulse_ctl list short sinks 2>/dev/null | grep -q "$PULSE_SINK" && return 0
        kill -0 "$PULSE_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "pulse.sh: the private PulseAudio server did not start:" >&2
    cat "$PULSE_DIR/server.log" >&2 2>/dev/null
    return 1
}

# pulse_stop [SIGNAL]: ends the server (default SIGKILL, as a crash) and waits for it.
pulse_stop() {
    [[ -n "$PULSE_PID" ]] || return 0
    kill "-${1:-KILL}" "$PULSE_PID" 2>/dev/null
    # Its status is the signal's: no failure of the caller's (a script under set -e ends there).
    wait "$PULSE_PID" 2>/dev/null || true
    PULSE_PID=""
}

# pulse_streams: how many playback streams the server has.
pulse_streams() { pulse_ctl list short sink-inputs 2>/dev/null | wc -l; }

pulse_record() {
    PULSE_REC_FILE=$1
    PULSE_REC_STARTED=${EPOCHREALTIME//[.,]/}
    pulse_spawn parec -d "$PULSE_SINK.monitor" --format=s16le --rate=48000 --channels=1 \
        --raw --latency-msec=10 "$1" >/dev/null 2>&1
    PULSE_REC_PID=$!
}

pulse_record_stop() {
    [[ -n "$PULSE_REC_PID" ]] || return 0
    # The recorder may lag behind the sink; what it has not written yet would be lost. It has
    # caught up when the file holds the samples up to half a second before now (the recorder
    # starts reading a little after it is started).
    local now=${EPOCHREALTIME//[.,]/}
    local want=$(((now - PULSE_REC_STARTED - 500000) * 96000 / 1000000))  # bytes
    local deadline=$((now + 20000000))
    while (($(stat -c %s "$PULSE_REC_FILE" 2>/dev/null || echo 0) < want)) &&
        ((${EPOCHREALTIME//[.,]/} < deadline)) && kill -0 "$PULSE_REC_PID" 2>/dev/null; do
        sleep 0.05
    done
    kill -TERM "$PULSE_REC_PID" 2>/dev/null
    wait "$PULSE_REC_PID" 2>/dev/null || true
    PULSE_REC_PID=""
}

# pulse_troubles: what the server logged of underruns and rewinds since it was last started, as
# "WALL-CLOCK-MICROSECONDS LOG-LINE" (the log's times count from the server's start).
pulse_troubles() {
    grep -E 'underrun|[Rr]ewind' "$PULSE_DIR/server.log" 2>/dev/null |
        sed -n 's/^( *\([0-9]*\)\.\([0-9]*\)|[^)]*) /\1\2 /p' |
        awk -v start="$PULSE_STARTED" '{ t = start + $1 * 1000; $1 = ""; printf "%.0f%s\n", t, $0 }'
}
