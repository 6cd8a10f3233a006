#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian package built by build_deb.sh: its fields, its files, dependencies that cover every
# shared library the game needs, its changelogs and copyright; and lintian finds no error.
source "$(dirname "$0")/lib.sh" "$1" "$2"
need_tools lintian dpkg-deb objdump ldconfig

deb=$(echo "$BUILD"/package-test/dotvore_*.deb)
[ -f "$deb" ] || fail "no package in $BUILD/package-test (build_deb.sh runs first)"
[[ $(basename "$deb") == "dotvore_${VERSION}-1_$(dpkg --print-architecture).deb" ]] ||
    fail "the package's file is $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == dotvore ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$VERSION-1" ]] || fail "Version: $(field Version), the program says $VERSION"
[[ $(field Section) == games ]] || fail "Section: $(field Section)"

# Every shared library the game loads belongs to a package the package depends on.
depends=$(field Depends)
depended=$(awk '{ print $1 }' <<<"${depends//, /$'\n'}")
while read -r lib; do
    # Where the loader finds it (ldd is on every user's PATH; ldconfig is not)
    # (the dynamic loader itself is listed by its path alone).
    path=$(ldd "$BUILD/dotvore" | awk -v l="$lib" '$1 == l && $2 == "=>" { print $3; exit }
                                                  substr($1, length($1) - length(l)) == "/" l { print $1; exit }')
    [ -n "$path" ] || fail "the loader finds no $lib for the game"
    owner=$(dpkg -S "$(realpath "$path")" 2>/dev/null | head -n 1 | cut -d: -f1)
    [ -n "$owner" ] || owner=$(dpkg -S "$path" | head -n 1 | cut -d: -f1)
    grep -Fqx "$owner" <<<"$depended" ||
        fail "the game needs $lib of $owner, but the package depends only on: $depends"
done < <(objdump -p "$BUILD/dotvore" | awk '$1 == "NEEDED" { print $2 }')

mkdir "$WORK/x"
dpkg-deb -x "$deb" "$WORK/x"
diff <(sorted_list "$package_files") <(files_under "$WORK/x/usr") >"$WORK/diff" ||
    { cat "$WORK/diff"; fail "the package does not hold exactly the expected files (< expected, > packaged)"; }
doc=$WORK/x/usr/share/doc/dotvore
zcat "$doc/changelog.Debian.gz" | head -n 1 | grep -q "^dotvore ($VERSION-1) " ||
    fail "changelog.Debian starts \"$(zcat "$doc/changelog.Debian.gz" | head -n 1)\""
cmp -s <(zcat "$doc/changelog.gz") "$SRC/CHANGELOG.md" || fail "changelog.gz is not CHANGELOG.md"
cmp -s <(zcat "$doc/changelog.Debian.gz") "$SRC/debian/changelog" || fail "changelog.Debian.gz is not debian/changelog"
# debian/changelog's entry is dated the release's day (its date gives a Debian build its
# SOURCE_DATE_EPOCH), as the metadata says.
release_date=$(grep -o '<release version="[^"]*" date="[^"]*"' "$BUILD/packaging/org.dotvore.dotvore.metainfo.xml" |
    head -n 1 | sed 's/.*date="//; s/"//')
entry_date=$(sed -n 's/^ -- .*  //p' "$SRC/debian/changelog" | head -n 1)
[[ $(date -u -d "$entry_date" +%F) == "$release_date" ]] ||
    fail "debian/changelog's entry is dated $entry_date, the release $release_date"
head -n 1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in Debian's machine-readable format"
grep -q '^License: GPL-2+$' "$doc/copyright" || fail "the copyright file does not name GPL-2+"

# The game is stripped and hardened as dpkg-buildflags hardens: a position-independent
# executable, BIND_NOW, the stack protector, FORTIFY's checked functions.
game=$WORK/x/usr/games/dotvore
! readelf -S "$game" | grep -q '\.debug_' || fail "the packaged game has debug information"
readelf -h "$game" | grep -q 'Type: *DYN' || fail "the packaged game is no position-independent executable"
readelf -d "$game" | grep -q 'FLAGS.*BIND_NOW' || fail "the packaged game is not linked with BIND_NOW"
readelf -d "$game" | grep -q 'FLAGS_1.*NOW.*PIE' || fail "the packaged game's FLAGS_1 lack NOW PIE"
symbols=$(readelf --dyn-syms -W "$game")
grep -q ' __stack_chk_fail' <<<"$symbols" || fail "the packaged game has no stack protector"
grep -qE ' __[a-z]+_chk@' <<<"$symbols" || fail "the packaged game calls none of FORTIFY's checked functions"

# lintian: no error. Its warnings are printed for the record.
lintian --fail-on error "$deb" >"$WORK/lintian.log" 2>&1
status=$?
cat "$WORK/lintian.log"
[ $status -eq 0 ] || fail "lintian found errors (status $status)"
! grep -q 'hardening-' "$WORK/lintian.log" || fail "lintian finds the game not hardened"
echo PASS
