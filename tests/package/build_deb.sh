#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the Debian package as make deb does, into BUILD_DIR/package-test, for the tests after it.
source "$(dirname "$0")/lib.sh" "$1" "$2"
need_tools cpack dpkg-shlibdeps

out=$BUILD/package-test
rm -rf "$out"
cpack --config "$BUILD/CPackConfig.cmake" -B "$out" >"$WORK/cpack.log" 2>&1 ||
    { cat "$WORK/cpack.log"; fail "cpack failed"; }
debs=("$out"/dotvore_*.deb)
if ! { [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ]; }; then fail "cpack made no single package: ${debs[*]}"; fi
echo "PASS: ${debs[0]}"
