#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# make dist in a git checkout: dotvore-VERSION.tar.gz holds exactly the files of HEAD under
# dotvore-VERSION/, its .sha256 checks, and a second run gives the same bytes. Outside a checkout
# (a build from a tarball) there is nothing to archive: skipped.
source "$(dirname "$0")/lib.sh" "$1" "$2"
need_tools git tar gzip sha256sum
if ! git -C "$SRC" rev-parse --verify -q HEAD >/dev/null 2>&1 || [ ! -e "$SRC/.git" ]; then
    echo "SKIP: $SRC is no git checkout"
    exit 77
fi

name=dotvore-$(git -C "$SRC" show HEAD:CMakeLists.txt | sed -n 's/^project(dotvore VERSION \([0-9.]*\) .*/\1/p')
for run in 1 2; do
    make -s -C "$SRC" dist DIST_DIR="$WORK/dist$run" >"$WORK/dist.log" 2>&1 ||
        { cat "$WORK/dist.log"; fail "make dist failed"; }
done
tarball=$WORK/dist1/$name.tar.gz
[ -f "$tarball" ] || fail "make dist made no $name.tar.gz: $(ls "$WORK/dist1")"
cmp -s "$tarball" "$WORK/dist2/$name.tar.gz" || fail "two runs of make dist on one commit differ"
(cd "$WORK/dist1" && sha256sum -c --quiet "$name.tar.gz.sha256") || fail "the .sha256 does not check"
diff <(git -C "$SRC" ls-tree -r --name-only HEAD | sed "s|^|$name/|" | sort) \
    <(tar -tzf "$tarball" | grep -v '/$' | sort) >"$WORK/diff" ||
    { cat "$WORK/diff"; fail "the tarball does not hold exactly HEAD's files (< HEAD, > tarball)"; }
echo PASS
