#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The source package: the project's files as a release tarball holds them, unpacked beside its
# .orig.tar.gz, made a source package (dpkg-source -b) and built from it as a build daemon does
# (dpkg-source -x, dpkg-buildpackage -b -us -uc; the tests left out: nocheck, so GoogleTest is
# not needed). Its binary package holds the same files with the same modes and has the same
# Depends and description as make deb's (package_build), and lintian on the source package and
# on the build's upload finds no error or warning but the one a first upload always has.
# Usage: test_source_package.sh SOURCE_DIR BUILD_DIR STAGE, in stages that ctest runs as tests of
# their own, in BUILD_DIR/package-source: "dsc" makes the source package; then side by side
# "build" builds it and "lintian_dsc" checks it; then side by side "files" compares the build's
# packages with make deb's and "lintian_build" checks its upload.
source "$(dirname "$0")/lib.sh" "$1" "$2"
stage=${3:-}
out=$BUILD/package-source
name=dotvore-$VERSION
arch=$(dpkg --print-architecture)
dsc=$out/dotvore_$VERSION-1.dsc
deb=$out/binary/dotvore_$VERSION-1_$arch.deb
dbgsym=$out/binary/dotvore-dbgsym_$VERSION-1_$arch.deb
changes=$out/binary/dotvore_$VERSION-1_$arch.changes

# The source package, made from scratch: nothing of the tree's builds is used.
make_dsc() {
    need_tools dpkg-source tar
    rm -rf "$out"
    mkdir -p "$out"
    # The release's files: the project's own, as check-spdx lists them (in a checkout those git
    # has, with the work tree's changes; in an unpacked release all but what builds left there).
    bash "$SRC/scripts/check-spdx" --list "$SRC" |
        tar -C "$SRC" -c --null -T - --transform "s|^|$name/|" | gzip -n >"$out/dotvore_$VERSION.orig.tar.gz"
    tar -C "$out" -xzf "$out/dotvore_$VERSION.orig.tar.gz"
    [ -x "$out/$name/debian/rules" ] || fail "the release has no debian/rules"
    (cd "$out" && dpkg-source -b "$name") >"$out/source.log" 2>&1 ||
        { cat "$out/source.log"; fail "dpkg-source -b failed"; }
    [ -f "$dsc" ] || fail "dpkg-source -b made no $(basename "$dsc"): $(ls "$out")"
    rm -rf "${out:?}/$name"
}

# The source package's stages find it or say which stage to run first.
made() {
    [ -f "$dsc" ] || fail "no source package in $out (the dsc stage runs first)"
}

# The binary packages, built from the source package alone.
build() {
    need_tools dpkg-buildpackage dpkg-source dh
    made
    rm -rf "$out/binary"
    mkdir "$out/binary"
    dpkg-source -x "$dsc" "$out/binary/$name" >"$out/binary/extract.log" 2>&1 ||
        { cat "$out/binary/extract.log"; fail "dpkg-source -x of the source package failed"; }
    # As many compilers as the machine has cores.
    (cd "$out/binary/$name" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" \
        DEB_BUILD_PROFILES=nocheck dpkg-buildpackage -b -us -uc) >"$out/binary/build.log" 2>&1 ||
        { tail -n 40 "$out/binary/build.log"; fail "dpkg-buildpackage -b -us -uc failed"; }
    local file
    for file in "$deb" "$dbgsym" "$changes"; do
        [ -f "$file" ] || fail "dpkg-buildpackage made no $(basename "$file"): $(ls "$out/binary")"
    done
    # What the later stages read; the unpacked tree and its build are not needed by them.
    rm -rf "${out:?}/binary/$name"
}

# The stages after the build find its packages or say which stage to run first.
built() {
    [ -f "$changes" ] || fail "no build of the source package in $out/binary (the build stage runs first)"
}

files() {
    need_tools dpkg-deb readelf
    built
    local cpack_deb
    cpack_deb=$(echo "$BUILD"/package-test/dotvore_*.deb)
    [ -f "$cpack_deb" ] || fail "no package in $BUILD/package-test (build_deb.sh runs first)"
    # contents DEB: every file and link of a package with its mode (folders aside: the two tools
    # list the root folder differently).
    contents() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $1, $6 }' | sort -k2; }
    diff <(contents "$cpack_deb") <(contents "$deb") >"$WORK/diff" ||
        { cat "$WORK/diff"; fail "the source package's files differ from make deb's (< make deb, > source package)"; }
    local field
    for field in Package Version Architecture Section Depends Description; do
        [[ $(dpkg-deb -f "$deb" "$field") == "$(dpkg-deb -f "$cpack_deb" "$field")" ]] ||
            fail "$field: the source package has \"$(dpkg-deb -f "$deb" "$field")\", make deb \"$(dpkg-deb -f "$cpack_deb" "$field")\""
    done

    # The game is stripped; its debug information is in the dbgsym package, found by the build
    # ID.
    mkdir "$WORK/x"
    dpkg-deb -x "$deb" "$WORK/x"
    local game=$WORK/x/usr/games/dotvore build_id
    ! readelf -S "$game" | grep -q '\.debug_' || fail "the source package's game has debug information"
    build_id=$(readelf -n "$game" | sed -n 's/^ *Build ID: //p')
    [ -n "$build_id" ] || fail "the source package's game has no build ID"
    dpkg-deb -c "$dbgsym" | grep -q "usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug$" ||
        fail "the dbgsym package has no debug information for build ID $build_id"
}

# lintian FILE: a first upload closes no bug; nothing else.
lint() {
    need_tools lintian
    local status=0
    lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs \
        "$1" >"$WORK/lintian.log" 2>&1 || status=$?
    cat "$WORK/lintian.log"
    [ $status -eq 0 ] || fail "lintian found errors or warnings in $(basename "$1") (status $status)"
}

case $stage in
    dsc) make_dsc ;;
    build) build ;;
    files) files ;;
    # The source package; the binary packages, the build's information and its upload.
    lintian_dsc) made && lint "$dsc" ;;
    lintian_build) built && lint "$changes" ;;
    *) fail "no stage \"$stage\" (dsc, build, files, lintian_dsc or lintian_build)" ;;
esac
echo PASS
