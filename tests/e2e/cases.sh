# SPDX-License-Identifier: GPL-2.0-or-later
# shellcheck shell=bash
# For a script that plays several cases, one of which ctest names as its own test.
# Usage: source "$(dirname "$0")/cases.sh" CASE (CASE "" or none: every case, one after another).
# wanted CASE tells whether this run plays CASE; cases_played, at the end, fails a run whose CASE
# named no case of the script (fail is the sourcing script's).
ONLY=${1:-}
PLAYED=""
wanted() { [[ -z "$ONLY" || "$ONLY" == "$1" ]] && PLAYED=1; }
cases_played() { [[ -n "$PLAYED" ]] || fail "no case named \"$ONLY\""; }
