#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# scripts/check-spdx on a small unpacked release (no .git): the project's own files are checked,
# what builds leave beside them (a build folder of any name, the Debian build's staging, quilt's
# .pc, node_modules) is not; one own file without its licence line fails, naming it.
source "$(dirname "$0")/lib.sh" "$1" "$2"
line='SPDX-License-Identifier: GPL-2.0-or-later'

# make_tree DIR: the release's own files, each with its licence line, and a build's leftovers,
# none with one.
make_tree() {
    local t=$1
    mkdir -p "$t/game" "$t/scripts" "$t/debian/source" "$t/obj-x86_64-linux-gnu/generated" \
        "$t/out/generated" "$t/debian/.debhelper/generated/dotvore" "$t/debian/dotvore/usr/games" \
        "$t/.pc/fix" "$t/tests/web/node_modules/x"
    printf '// %s\nint f();\n' "$line" >"$t/game/game.cpp"
    printf '# %s\nadd_library(x game/game.cpp)\n' "$line" >"$t/CMakeLists.txt"
    printf '#!/bin/sh\n# %s\necho hi\n' "$line" >"$t/scripts/run"
    printf '#!/usr/bin/make -f\n# %s\n%%:\n\tdh $@\n' "$line" >"$t/debian/rules"
    echo '3.0 (quilt)' >"$t/debian/source/format"
    for build in obj-x86_64-linux-gnu out; do
        : >"$t/$build/CMakeCache.txt"
        echo 'const char x[] = "";' >"$t/$build/generated/vga_font.cpp"
    done
    printf '#!/bin/sh\nset -e\n' >"$t/debian/.debhelper/generated/dotvore/postinst"
    printf '#!/bin/sh\nexit 0\n' >"$t/debian/dotvore/usr/games/helper"
    echo 'int g();' >"$t/.pc/fix/game.cpp"
    echo 'module.exports = 1;' >"$t/tests/web/node_modules/x/index.js"
}

make_tree "$WORK/clean"
bash "$SRC/scripts/check-spdx" "$WORK/clean" >"$WORK/out" 2>&1 ||
    fail "a release with every own file licensed fails: $(cat "$WORK/out")"

# Each own file in turn loses its licence line: the check fails and names it.
for file in game/game.cpp CMakeLists.txt scripts/run debian/rules; do
    tree=$WORK/${file//\//_}
    make_tree "$tree"
    sed -i "\\|$line|d" "$tree/$file"
    if bash "$SRC/scripts/check-spdx" "$tree" >"$WORK/out" 2>&1; then
        fail "check-spdx passes a release whose $file has no licence line"
    fi
    grep -qx "  $file" "$WORK/out" || fail "check-spdx does not name $file: $(cat "$WORK/out")"
done
echo PASS
