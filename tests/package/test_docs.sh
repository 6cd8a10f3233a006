#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The manual page, the README and --help tell the same: the same options, the same speed table
# and the same exit statuses. An option added to the program but not to both documents fails.
source "$(dirname "$0")/lib.sh" "$1" "$2"
need_tools man

MANWIDTH=100 LC_ALL=C.UTF-8 man -E UTF-8 -l "$BUILD/packaging/dotvore.6" >"$WORK/page.txt" 2>/dev/null ||
    fail "man cannot render $BUILD/packaging/dotvore.6"
# section NAME: the lines of the rendered page's section NAME; readme_section TITLE: the README's.
section() { awk -v s="$1" '/^[A-Z]/ { on = ($0 == s); next } on' "$WORK/page.txt"; }
readme_section() { awk -v s="## $1" '/^## / { on = ($0 == s); next } on' "$SRC/README.md"; }
options() { grep -oE -- '--[a-z][a-z-]*' | sort -u; }

help_opts=$("$BUILD/dotvore" --help | grep -E '^ +--' | options)
# shellcheck disable=SC2034  # the four lists below are read through ${!other}
usage_opts=$("$BUILD/dotvore" --no-such-option 2>&1 >/dev/null | grep '^usage:' | options)
# shellcheck disable=SC2034
man_opts=$(section OPTIONS | grep -E '^ {7}--' | options)
# shellcheck disable=SC2034
synopsis_opts=$(section SYNOPSIS | options)
# shellcheck disable=SC2034
readme_opts=$(readme_section Options | grep -E '^\| `--' | options)
[ -n "$help_opts" ] || fail "--help lists no option"
for other in usage_opts man_opts synopsis_opts readme_opts; do
    [[ ${!other} == "$help_opts" ]] ||
        fail "--help lists ${help_opts//$'\n'/ }, but $other has ${!other//$'\n'/ }"
done

# The speed table: the counts one types and the steps a second they give.
speeds() { grep -oE '^\|? *[0-9]+ *(\||  ).*(about [0-9.]+ steps|as fast)' | sed -E 's/^\|? *([0-9]+).*(about [0-9.]+ steps|as fast).*/\1 \2/'; }
readme_speeds=$(speeds <"$SRC/README.md")
man_speeds=$(section DESCRIPTION | sed 's/^ *//' | speeds)
[ -n "$readme_speeds" ] || fail "no speed table found in README.md"
[[ $man_speeds == "$readme_speeds" ]] ||
    fail "speed tables differ: README has [$readme_speeds], the manual page [$man_speeds]"

# The exit statuses.
readme_status=$(readme_section "Exit status" | grep -oE '^\| [0-9][0-9 +a-z]*\|' | tr -d '| ' | sort)
man_status=$(section "EXIT STATUS" | grep -oE '^ {7}[0-9][0-9 +a-z]*( {2,}|$)' | tr -d ' ' | sort)
[ -n "$readme_status" ] || fail "no exit status table in README.md"
[[ $man_status == "$readme_status" ]] ||
    fail "exit statuses differ: README has ${readme_status//$'\n'/ }, the manual page ${man_status//$'\n'/ }"
echo PASS
