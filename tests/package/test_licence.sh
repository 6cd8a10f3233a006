#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# One licence statement: LICENSE, Debian's copyright file and the manual page give the same
# paragraph word for word, the AppStream metadata its licence expression; the copyright file
# licenses the sources as GPL-2+ and has a stanza for the generated font table, naming its
# origin in console-data and its licence, GPL-2, with the text of both licences.
source "$(dirname "$0")/lib.sh" "$1" "$2"
need_tools man

# words: a text as one line of single-spaced words, without the copyright file's continuation
# dots or the rendered page's hyphenation.
words() { sed -e 's/^ \.$//' | tr -s ' \n' '  ' | sed -e 's/^ //' -e 's/ $//'; }
statement() { grep -o 'The sources are distributed under .*(GPL-2.0-or-later AND GPL-2.0-only)\.' <<<"$1"; }

expression='GPL-2.0-or-later AND GPL-2.0-only'
licence=$(statement "$(words <"$SRC/LICENSE")")
[ -n "$licence" ] || fail "LICENSE has no statement ending in ($expression)"
grep -qx "The program as built: $expression" "$SRC/LICENSE" || fail "LICENSE does not name $expression"

copyright=$SRC/debian/copyright
from_copyright=$(statement "$(sed -n '/^Comment:/,/^$/p' "$copyright" | sed 's/^Comment://' | words)")
[[ $from_copyright == "$licence" ]] ||
    fail "debian/copyright says \"$from_copyright\", LICENSE \"$licence\""

MANWIDTH=200 LC_ALL=C.UTF-8 man -E UTF-8 --nh --nj -l "$BUILD/packaging/dotvore.6" >"$WORK/page.txt" 2>/dev/null ||
    fail "man cannot render the manual page"
from_page=$(statement "$(awk '/^[A-Z]/ { on = ($0 == "COPYRIGHT"); next } on' "$WORK/page.txt" | words)")
[[ $from_page == "$licence" ]] || fail "the manual page says \"$from_page\", LICENSE \"$licence\""

meta=$(grep -o '<project_license>[^<]*</project_license>' "$BUILD/packaging/org.dotvore.dotvore.metainfo.xml")
[[ $meta == "<project_license>$expression</project_license>" ]] || fail "the metadata has $meta"

# The copyright file's stanzas: the sources, and the font table with its origin and licence.
stanza() { awk -v f="Files: $1" '$0 == f { on = 1 } on && /^$/ { exit } on' "$copyright"; }
stanza '*' | grep -qx 'License: GPL-2+' || fail "debian/copyright's Files: * is not GPL-2+"
font=$(stanza '*/generated/vga_font.cpp')
[ -n "$font" ] || fail "debian/copyright has no stanza for the generated font table"
grep -qx 'License: GPL-2' <<<"$font" || fail "the font table's stanza is not GPL-2"
for origin in console-data default8x16 kbd 'Yann Dirson'; do
    grep -q "$origin" <<<"$font" || fail "the font table's stanza does not name $origin"
done
# Each licence named has a stand-alone paragraph with its text.
for name in GPL-2+ GPL-2; do
    awk -v l="License: $name" 'prev == "" && $0 == l { getline text; if (text ~ /^ This program/) found = 1 }
        { prev = $0 } END { exit !found }' "$copyright" || fail "debian/copyright has no text for the licence $name"
done
# The font table is what the build generates: the stanza's pattern names the build's file.
[ -f "$BUILD/generated/vga_font.cpp" ] || fail "the build has no generated/vga_font.cpp for the stanza to name"
echo PASS
