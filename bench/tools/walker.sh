# SPDX-License-Identifier: GPL-2.0-or-later
# shellcheck shell=bash
# Sourced by the figure scripts: a walker that keeps the face walking in the game's tmux pane and
# away from the chasers, reading the pane as a player reads the screen (walker.awk chooses the
# key), so that windows of play without a catch are long and many. It answers "Play again???"
# with y.
#
#   walker_start SOCKET [KEYLOG]   starts it in the background (its pid in walker_pid); every
#                                  arrow key it sends is appended to KEYLOG with its time
#   walker_stop                    ends it

walker_pid=""

walker_run() {
  local sock="$1" log="${2:-/dev/null}" program
  program="$(dirname "${BASH_SOURCE[0]}")/walker.awk"
  local want=- prow=-1 pcol=-1 lives_seen="" life_start="$EPOCHREALTIME" cap last lives speed key
  local sent=0 rest
  local -A names=([U]=Up [D]=Down [L]=Left [R]=Right)
  export LC_ALL=C.UTF-8
  while cap="$(tmux -L "$sock" capture-pane -p 2>/dev/null)"; do
    if [[ "$cap" == *'Play again???'* ]]; then
      tmux -L "$sock" send-keys y
      want=- prow=-1 pcol=-1
      sleep 1
      continue
    fi
    # The chasers step once more a pass for every 180 clock ticks (about 9.9 s) of a life.
    last="${cap##*$'\n'}"; lives="${last//[!☺]/}"; lives="${#lives}"
    if [ "$lives" != "$lives_seen" ]; then lives_seen="$lives"; life_start="$EPOCHREALTIME"; fi
    speed=$(( 1 + (${EPOCHREALTIME/./} - ${life_start/./}) / 9900000 ))
    # Keys about as often as a player presses them: within 0.6 s of the last, only for safety.
    rest=$(( ${EPOCHREALTIME/./} - sent < 600000 ? 1 : 0 ))
    read -r key prow pcol < <(
      sed 's/☺/P/g; s/[♥♦♣♠]/C/g; s/∙/./g; s/[^ .PC]/#/g' <<<"$cap" |
        awk -v want="$want" -v prow="$prow" -v pcol="$pcol" -v speed="$speed" -v rest="$rest" -f "$program")
    if [ "$key" != - ]; then
      tmux -L "$sock" send-keys "${names[$key]}" || return 0
      want="$key" sent="${EPOCHREALTIME/./}"
      echo "$EPOCHREALTIME ${names[$key]}" >> "$log"
    fi
    sleep 0.15
  done
}

walker_start() {
  walker_run "$@" &
  walker_pid=$!
}

walker_stop() {
  if [ -n "$walker_pid" ]; then
    kill "$walker_pid" 2>/dev/null || true
    wait "$walker_pid" 2>/dev/null || true
    walker_pid=""
  fi
}
