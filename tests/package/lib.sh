# SPDX-License-Identifier: GPL-2.0-or-later
# shellcheck shell=bash disable=SC2034  # its variables are read by the tests that source it
# Shared by the installation and package tests: what an installation holds, and failing.
# Usage: source "$(dirname "$0")/lib.sh" SOURCE_DIR BUILD_DIR

set -u
SRC=$(realpath "$1")
BUILD=$(realpath "$2")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# need_tools TOOL...: skipped (status 77) where a program the test runs is missing.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/need.sh"

# The files an installation holds, relative to its prefix, each with its mode; the package has
# Debian's copyright file and compressed changelogs in place of LICENSE and CHANGELOG.md.
common_files="\
755 games/dotvore
644 share/applications/dotvore.desktop
644 share/doc/dotvore/README.md
644 share/man/man6/dotvore.6.gz
644 share/metainfo/org.dotvore.dotvore.metainfo.xml
$(for size in 16 22 24 32 48 64 128 256; do
    echo "644 share/icons/hicolor/${size}x$size/apps/dotvore.png"
done)"
install_files="$common_files
644 share/doc/dotvore/CHANGELOG.md
644 share/doc/dotvore/LICENSE"
package_files="$common_files
644 share/doc/dotvore/changelog.Debian.gz
644 share/doc/dotvore/changelog.gz
644 share/doc/dotvore/copyright"

# files_under DIR: every file and link under DIR, with its mode, as "MODE PATH", sorted.
files_under() {
    (cd "$1" && find . \( -type f -o -type l \) -printf '%m %P\n' | sort -k2)
}

# sorted_list LIST: the same list sorted by path, for comparing.
sorted_list() {
    sort -k2 <<<"$1"
}

# The project's version, the one number everything else must carry. The program reports it as it
# is when built from a tarball, and from a git checkout as `git describe` says: 0.1.0 on the tag
# v0.1.0, 0.1.0-12-gabcdef0 after it, 0.1.0-gabcdef0 before the first tag, -dirty when changed.
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
[[ $VERSION =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "the project's version is \"$VERSION\""
SHOWN_VERSION=$("$BUILD/dotvore" --version | sed -n 's/^dotvore //p')
[[ $SHOWN_VERSION =~ ^$VERSION(-[0-9]+)?(-g[0-9a-f]{7,})?(-dirty)?$ ]] ||
    fail "dotvore --version prints \"$SHOWN_VERSION\" for version $VERSION"
