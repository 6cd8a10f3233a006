#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# make install into a scratch DESTDIR: exactly the expected files with their modes; the manual
# page renders without a warning, the desktop entry and the metadata validate, all carry the
# program's version; make uninstall removes exactly those files again.
source "$(dirname "$0")/lib.sh" "$1" "$2"
need_tools man desktop-file-validate appstreamcli Xvfb xdotool xdpyinfo strip readelf

# make install builds nothing: where nothing is built it fails and says to run make build first,
# and it compiles and configures nothing.
if make -s -C "$SRC" install BUILD="$WORK/unbuilt" DESTDIR="$WORK/unbuilt-root" >"$WORK/unbuilt.log" 2>&1; then
    fail "make install of an unbuilt folder succeeded"
fi
grep -q 'run make build first' "$WORK/unbuilt.log" || fail "make install of an unbuilt folder said: $(cat "$WORK/unbuilt.log")"
[ ! -e "$WORK/unbuilt-root" ] || fail "make install of an unbuilt folder installed something"
touch "$WORK/before-install"

root=$WORK/root
# A folder that was there before the installation, empty, must still be there after uninstall.
mkdir -p "$root/usr/local/share/icons/hicolor"
make -s -C "$SRC" install BUILD="$BUILD" DESTDIR="$root" >"$WORK/install.log" 2>&1 ||
    { cat "$WORK/install.log"; fail "make install failed"; }
prefix=$root/usr/local

diff <(sorted_list "$install_files") <(files_under "$prefix") >"$WORK/diff" ||
    { cat "$WORK/diff"; fail "make install did not install exactly the expected files (< expected, > installed)"; }
[ -z "$(find "$root" -mindepth 1 -maxdepth 1 ! -name usr)$(find "$root/usr" -mindepth 1 -maxdepth 1 ! -name local)" ] ||
    fail "make install wrote outside the prefix: $(find "$root" | grep -v "^$root/usr/local")"
# What a build or a configuration would write: the game, objects, libraries, CMake's cache and
# the build files (the tests running beside this one write their own files in the folder, and
# the source package is built from scratch in package-source).
changed=$(find "$BUILD" \( -path "$BUILD/package-test" -o -path "$BUILD/package-source" \) -prune \
    -o -type f -newer "$WORK/before-install" \
    \( -path "$BUILD/dotvore" -o -name '*.o' -o -name '*.a' -o -name CMakeCache.txt \
    -o -name build.ninja -o -name Makefile -o -name '*.cmake' \) -print)
[ -z "$changed" ] || fail "make install changed these files of the build: $changed"
# The game that was built, stripped: no debug information, otherwise the same bytes.
strip -o "$WORK/stripped" "$BUILD/dotvore"
cmp -s "$prefix/games/dotvore" "$WORK/stripped" || fail "the installed game is not the one built, stripped"
! readelf -S "$prefix/games/dotvore" | grep -q '\.debug_' || fail "the installed game has debug information"

# The manual page: man-db renders it, with every groff warning on, without a word on standard
# error; it has the sections a manual page of a game has, and the version.
page=$prefix/share/man/man6/dotvore.6.gz
MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" >"$WORK/page.txt" 2>"$WORK/page.err" ||
    fail "man -l failed: $(cat "$WORK/page.err")"
[ ! -s "$WORK/page.err" ] || fail "man --warnings: $(cat "$WORK/page.err")"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS "EXIT STATUS" ENVIRONMENT FILES BUGS "SEE ALSO"; do
    grep -q "^$section\$" "$WORK/page.txt" || fail "the manual page has no $section section"
done
head -n 1 "$WORK/page.txt" | grep -q '^DOTVORE(6) ' || fail "the manual page is not DOTVORE(6)"
tail -n 1 "$WORK/page.txt" | grep -q "^dotvore $VERSION " ||
    fail "the manual page's footer is \"$(tail -n 1 "$WORK/page.txt")\", not version $VERSION"

# The desktop entry starts the window front end of the program on the path, with its icon.
entry=$prefix/share/applications/dotvore.desktop
desktop-file-validate "$entry" >"$WORK/entry.err" 2>&1 || fail "desktop-file-validate: $(cat "$WORK/entry.err")"
[ ! -s "$WORK/entry.err" ] || fail "desktop-file-validate: $(cat "$WORK/entry.err")"
grep -qx 'Exec=dotvore --window' "$entry" || fail "the desktop entry does not start dotvore --window"
grep -qx 'Icon=dotvore' "$entry" || fail "the desktop entry's icon is not dotvore"

# The entry's command, run as a desktop runs it (no terminal, the installed game on the path),
# opens the game's window on a private X server, started as the window tests start theirs: on its
# abstract socket only and with no reset when a client leaves. Started otherwise, the game once
# found no display (XOpenDisplay failed) on a server that had just answered xdpyinfo, in a clean
# chroot beside the window tests.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -nolisten unix -noreset \
    3>"$WORK/display" 2>"$WORK/xvfb.log" &
xvfb=$!
stop_x() { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || { stop_x; fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"; }
display=:$(head -n 1 "$WORK/display")
answered=""
for _ in $(seq 50); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && { answered=1; break; }; sleep 0.1; done
[ -n "$answered" ] || { stop_x; fail "the X server on $display does not answer"; }
command=$(sed -n 's/^Exec=//p' "$entry")
env -i HOME="$WORK" DISPLAY="$display" PATH="$prefix/games:/usr/bin:/bin" sh -c "exec $command --mute" \
    </dev/null >"$WORK/window.out" 2>"$WORK/window.err" &
game=$!
window=""
for _ in $(seq 100); do
    window=$(DISPLAY=$display xdotool search --name '^DOTVORE$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
done
kill -TERM "$game" 2>/dev/null
wait "$game"
status=$?
stop_x
[ -n "$window" ] || fail "the desktop entry's \"$command\" opened no window: $(cat "$WORK/window.err")"
[ $status -eq 143 ] || fail "the windowed game ended with status $status after SIGTERM, not 143"

# The AppStream metadata: valid (warnings fail too), naming the entry, this release first.
meta=$prefix/share/metainfo/org.dotvore.dotvore.metainfo.xml
appstreamcli validate --no-net "$meta" >"$WORK/meta.log" 2>&1 ||
    { cat "$WORK/meta.log"; fail "appstreamcli validate failed"; }
grep -q '<launchable type="desktop-id">dotvore.desktop</launchable>' "$meta" ||
    fail "the metadata does not name the desktop entry"
first_release=$(grep -o '<release version="[^"]*"' "$meta" | head -n 1)
[[ $first_release == "<release version=\"$VERSION\"" ]] ||
    fail "the metadata's newest release is $first_release, not $VERSION"

# --version: git describe of the checkout it was built from, the plain version from a tarball.
if [ -e "$SRC/.git" ]; then
    described=$(git -C "$SRC" describe --tags --match 'v[0-9]*' --dirty --always)
    case $described in
        v*) expected=${described#v} ;;
        *) expected=$VERSION-g$described ;;
    esac
else
    expected=$VERSION
fi
# (-dirty aside: a test script edited since the build makes the tree dirty without a rebuild.)
[[ ${SHOWN_VERSION%-dirty} == "${expected%-dirty}" ]] || fail "dotvore --version says $SHOWN_VERSION, not $expected"
# The changelog's first entry is this version.
first_entry=$(grep -m 1 '^## ' "$prefix/share/doc/dotvore/CHANGELOG.md")
[[ $first_entry == "## $VERSION "* ]] || fail "CHANGELOG.md's first entry is \"$first_entry\", not $VERSION"

# make uninstall removes exactly what was installed: files of other programs in the same shared
# folders stay, and nothing of the game's does.
others="share/applications/other.desktop share/man/man6/other.6.gz games/other"
for f in $others; do echo other >"$prefix/$f"; done
make -s -C "$SRC" uninstall BUILD="$BUILD" DESTDIR="$root" >"$WORK/uninstall.log" 2>&1 ||
    { cat "$WORK/uninstall.log"; fail "make uninstall failed"; }
left=$(cd "$prefix" && find . \( -type f -o -type l \) -printf '%P\n' | sort)
[[ $left == "$(tr ' ' '\n' <<<"$others" | sort)" ]] ||
    fail "after make uninstall these files are left (the other programs' should be): $left"
[ ! -e "$prefix/share/doc/dotvore" ] || fail "make uninstall left share/doc/dotvore"
# The folders install created are gone where they are empty; those holding the other programs'
# files stay, and so does the one that was there before.
kept="usr usr/local usr/local/games usr/local/share usr/local/share/applications usr/local/share/icons
usr/local/share/icons/hicolor usr/local/share/man usr/local/share/man/man6"
left=$(cd "$root" && find . -mindepth 1 -type d -printf '%P\n' | sort)
[[ $left == "$(tr ' ' '\n' <<<"$kept" | sort)" ]] ||
    fail "after make uninstall these folders are left: ${left//$'\n'/ }; expected: ${kept//$'\n'/ }"

# PREFIX puts the same files under another prefix, and make uninstall takes them away there.
other=$WORK/other
make -s -C "$SRC" install BUILD="$BUILD" DESTDIR="$other" PREFIX=/opt/dotvore >"$WORK/install.log" 2>&1 ||
    { cat "$WORK/install.log"; fail "make install PREFIX=/opt/dotvore failed"; }
diff <(sorted_list "$install_files") <(files_under "$other/opt/dotvore") >"$WORK/diff" ||
    { cat "$WORK/diff"; fail "make install PREFIX=/opt/dotvore did not install the expected files there"; }
make -s -C "$SRC" uninstall BUILD="$BUILD" DESTDIR="$other" PREFIX=/opt/dotvore >"$WORK/uninstall.log" 2>&1 ||
    { cat "$WORK/uninstall.log"; fail "make uninstall PREFIX=/opt/dotvore failed"; }
[ ! -e "$other" ] || fail "make uninstall PREFIX=/opt/dotvore left: $(find "$other")"
echo PASS
