#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The package on this machine: apt-get installs it, `dotvore --version` runs from the path, and
# removing it leaves none of its files behind. Needs root (exit 77, skipped, otherwise). Suites
# running at the same time on the machine take turns through one lock, and a dotvore already
# installed by someone is left alone (skipped).
source "$(dirname "$0")/lib.sh" "$1" "$2"
need_tools apt-get dpkg-query flock

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing the package needs root (CI runs as root)"
    exit 77
fi
deb=$(echo "$BUILD"/package-test/dotvore_*.deb)
[ -f "$deb" ] || fail "no package in $BUILD/package-test (build_deb.sh runs first)"
# apt reads a local package as its own unprivileged user: the folder must let it.
cp "$deb" "$WORK/" && chmod 755 "$WORK" && deb=$WORK/$(basename "$deb")

exec 9>/run/lock/dotvore-package-test.lock
flock -w 600 9 || fail "waited 10 minutes for the package test of another run"

installed() { dpkg-query -W -f='${db:Status-Status}' dotvore 2>/dev/null; }
if [[ $(installed) != "" && $(installed) != not-installed ]]; then
    echo "SKIP: dotvore is already installed on this machine ($(installed)); not touching it"
    exit 77
fi

# apt's download folder is a private one: the machine's is locked for as long as another apt
# (a clean chroot binds it in) downloads, which DPkg::Lock::Timeout does not wait for.
mkdir -p "$WORK/archives/partial"
chown _apt "$WORK/archives/partial" 2>/dev/null
apt_get() {
    DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600 \
        -o Dir::Cache::Archives="$WORK/archives" "$@" >"$WORK/apt.log" 2>&1 ||
        { cat "$WORK/apt.log"; return 1; }
}
# Whatever happens below, the package goes again.
trap 'apt_get purge dotvore >/dev/null 2>&1; rm -rf "$WORK"' EXIT
apt_get install "$deb" || fail "apt-get install $deb failed"
[[ $(installed) == installed ]] || fail "after apt-get install, dotvore is \"$(installed)\""

# A path with /usr/games, as Debian gives every login (its /usr/local part left out here, where
# a make install of the same game may be).
player_path=/usr/bin:/bin:/usr/games
found=$(PATH=$player_path command -v dotvore)
[[ $found == /usr/games/dotvore ]] || fail "dotvore on the path is \"$found\", not /usr/games/dotvore"
out=$(env -i PATH=$player_path dotvore --version) || fail "dotvore --version failed: $out"
[[ $out == "dotvore $SHOWN_VERSION" ]] || fail "the installed dotvore --version prints \"$out\""
man -w dotvore >/dev/null 2>&1 || fail "man does not find the installed manual page"

mapfile -t owned < <(dpkg-query -L dotvore)
apt_get purge dotvore || fail "apt-get purge dotvore failed"
[[ $(installed) == "" || $(installed) == not-installed ]] || fail "after purging, dotvore is \"$(installed)\""
left=()
for path in "${owned[@]}"; do
    # Folders that other packages share stay; the game's files and its own folders go.
    if [ -e "$path" ] && ! { [ -d "$path" ] && [ -n "$(dpkg-query -S "$path" 2>/dev/null)" ]; }; then
        left+=("$path")
    fi
done
[ ${#left[@]} -eq 0 ] || fail "removing the package left: ${left[*]}"
echo PASS
