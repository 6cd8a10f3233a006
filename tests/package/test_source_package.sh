#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The source package: the project's files as a release tarball holds them, unpacked beside its
# .orig.tar.gz, built by dpkg-buildpackage -us -uc (the tests left out: nocheck, so GoogleTest is
# not needed). Its binary package holds the same files with the same modes and has the same
# Depends and description as make deb's (package_build), and lintian on the upload finds no
# error or warning but the one a first upload always has.
source "$(dirname "$0")/lib.sh" "$1" "$2"
need_tools dpkg-buildpackage dpkg-source dh lintian tar

cpack_deb=$(echo "$BUILD"/package-test/dotvore_*.deb)
[ -f "$cpack_deb" ] || fail "no package in $BUILD/package-test (build_deb.sh runs first)"

# The release's files: the project's own, as check-spdx lists them (in a checkout those git has,
# with the work tree's changes; in an unpacked release all but what builds left there).
name=dotvore-$VERSION
bash "$SRC/scripts/check-spdx" --list "$SRC" |
    tar -C "$SRC" -c --null -T - --transform "s|^|$name/|" | gzip -n >"$WORK/dotvore_$VERSION.orig.tar.gz"
tar -C "$WORK" -xzf "$WORK/dotvore_$VERSION.orig.tar.gz"
[ -x "$WORK/$name/debian/rules" ] || fail "the release has no debian/rules"

(cd "$WORK/$name" && DEB_BUILD_OPTIONS="nocheck parallel=4" DEB_BUILD_PROFILES=nocheck \
    dpkg-buildpackage -us -uc) >"$WORK/build.log" 2>&1 ||
    { tail -n 40 "$WORK/build.log"; fail "dpkg-buildpackage -us -uc failed"; }
deb=$WORK/dotvore_$VERSION-1_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "dpkg-buildpackage made no $(basename "$deb"): $(ls "$WORK")"

# contents DEB: every file and link of a package with its mode (folders aside: the two tools
# list the root folder differently).
contents() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $1, $6 }' | sort -k2; }
diff <(contents "$cpack_deb") <(contents "$deb") >"$WORK/diff" ||
    { cat "$WORK/diff"; fail "the source package's files differ from make deb's (< make deb, > source package)"; }
for field in Package Version Architecture Section Depends Description; do
    [[ $(dpkg-deb -f "$deb" "$field") == "$(dpkg-deb -f "$cpack_deb" "$field")" ]] ||
        fail "$field: the source package has \"$(dpkg-deb -f "$deb" "$field")\", make deb \"$(dpkg-deb -f "$cpack_deb" "$field")\""
done

# The game is stripped; its debug information is in the dbgsym package, found by the build ID.
mkdir "$WORK/x"
dpkg-deb -x "$deb" "$WORK/x"
game=$WORK/x/usr/games/dotvore
! readelf -S "$game" | grep -q '\.debug_' || fail "the source package's game has debug information"
build_id=$(readelf -n "$game" | sed -n 's/^ *Build ID: //p')
[ -n "$build_id" ] || fail "the source package's game has no build ID"
dbgsym=$WORK/dotvore-dbgsym_$VERSION-1_$(dpkg --print-architecture).deb
[ -f "$dbgsym" ] || fail "dpkg-buildpackage made no $(basename "$dbgsym")"
dpkg-deb -c "$dbgsym" | grep -q "usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug$" ||
    fail "the dbgsym package has no debug information for build ID $build_id"

# lintian on the source and the binary packages: a first upload closes no bug; nothing else.
lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs \
    "$WORK/dotvore_$VERSION-1_$(dpkg --print-architecture).changes" >"$WORK/lintian.log" 2>&1
status=$?
cat "$WORK/lintian.log"
[ $status -eq 0 ] || fail "lintian found errors or warnings (status $status)"
echo PASS
