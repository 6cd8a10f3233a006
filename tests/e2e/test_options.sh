#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The command line and the checks made before the terminal is taken.
source "$(dirname "$0")/lib.sh" "$1"

out=$("$BIN" --help) || fail "--help failed"
grep -q -- "--wav FILE" <<<"$out" || fail "--help does not name --wav"
out=$("$BIN" --version) || fail "--version failed"
grep -q "^dotvore " <<<"$out" || fail "--version prints \"$out\""

for bad in --bogus -x extra "--wav"; do
    err=$("$BIN" $bad </dev/null 2>&1 >/dev/null)
    rc=$?
    [[ $rc == 2 ]] || fail "$bad: exit $rc, expected 2"
    grep -q "usage: dotvore" <<<"$err" || fail "$bad: no usage line: $err"
done

err=$("$BIN" --mute </dev/null 2>&1 >/dev/null)
rc=$?
[[ $rc == 1 ]] || fail "no terminal: exit $rc, expected 1"
[[ "$err" == "dotvore: standard input and output must be a terminal" ]] || fail "no terminal: \"$err\""

# An unwritable WAV path fails with its message before the terminal is taken.
start_game --wav /nonexistent-dir/x.wav
expect_exit 1
wait_for "dotvore:"
screen | grep -q "How fast" && fail "the question was shown before the WAV failure"
echo PASS
