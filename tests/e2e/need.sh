# SPDX-License-Identifier: GPL-2.0-or-later
# shellcheck shell=bash
# need_tools TOOL...: a test that cannot run without these programs is skipped, not failed, where
# one is missing: it names the first missing tool and ends with status 77, which ctest shows as
# skipped (SKIP_RETURN_CODE). A user's PATH has no /usr/sbin, so that is looked in too.
need_tools() {
    local tool
    for tool in "$@"; do
        if ! PATH=$PATH:/usr/sbin:/sbin command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed (scripts/install-deps installs it)"
            exit 77
        fi
    done
}
