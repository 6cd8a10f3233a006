// SPDX-License-Identifier: GPL-2.0-or-later
#include "web/web_timebase.hpp"

#include <algorithm>

namespace web {

void WebTimebase::wait_until(console::Duration deadline) {
    for (;;) {
        // The front end's work may press keys, which wakes this wait like any key.
        if (before_slice_) before_slice_();
        if (woken_) {
            woken_ = false;
            return;
        }
        const console::Duration now = yield_.now();
        if (now >= deadline) return;
        about_to_sleep();
        yield_.sleep(std::min(deadline - now, slice_length));
    }
}

}  // namespace web
