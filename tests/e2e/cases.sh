# SPDX-License-Identifier: GPL-2.0-or-later
# shellcheck shell=bash
# For a script that plays several cases, one of which ctest names as its own test.
# Usage: source "$(dirname "$0")/cases.sh" CASE (CASE "" or none: every case, one after another).
# wanted CASE tells whether this run plays CASE; cases_played, at the end, fails a run whose CASE
# named no case of the script (fail is the sourcing script's).
# CASE may also list cases, "a,b,c": then side_by_side "$@" (called by the script right after)
# runs the script once for each of them, with the same arguments but the case as the seventh,
# as many at once as this process may use processors, shows each run's output, and ends
# the script: 0 when every case passed, 77 when each was skipped, 1 (naming them) when any failed.
ONLY=${1:-}
PLAYED=""
wanted() { [[ -z "$ONLY" || "$ONLY" == "$1" ]] && PLAYED=1; }
cases_played() { [[ -n "$PLAYED" ]] || fail "no case named \"$ONLY\""; }

side_by_side() {
    [[ "$ONLY" == *,* ]] || return 0
    local -a cases pids
    local most case i rc failed="" passed=0
    IFS=, read -ra cases <<<"$ONLY"
    most=$(nproc)
    for i in "${!cases[@]}"; do
        # At most `most` at once: a run still going has written no status yet.
        while (($(find "$WORK" -maxdepth 1 -name 'case-*.rc' | wc -l) + most <= i)); do sleep 0.1; done
        case=${cases[i]}
        (
            bash "$0" "${@:1:6}" "$case" "${@:8}" >"$WORK/case-$i.log" 2>&1
            echo $? >"$WORK/case-$i.rc"
        ) &
        pids+=($!)
    done
    for i in "${!cases[@]}"; do
        wait "${pids[i]}"
        rc=$(cat "$WORK/case-$i.rc")
        echo "=== case ${cases[i]}: status $rc"
        cat "$WORK/case-$i.log"
        if ((rc == 0)); then
            passed=$((passed + 1))
        elif ((rc != 77)); then
            failed+=" ${cases[i]}"
        fi
    done
    [[ -z "$failed" ]] || { echo "FAIL: the cases${failed}"; exit 1; }
    ((passed > 0)) || exit 77
    echo PASS
    exit 0
}
