// SPDX-License-Identifier: GPL-2.0-or-later
#include "web/web_timebase.hpp"

#include <algorithm>

namespace web {

void WebTimebase::wait_until(console::Duration deadline) {
    for (;;) {
        // The front end's work may press keys, which wakes this wait like any key.
        const console::Duration needed = before_slice_ ? before_slice_() : nothing_due;
        if (woken_) {
            woken_ = false;
            return;
        }
        console::Duration now = yield_.now();
        const bool computing = now - last_yield_ < slice_length;
        if (now >= deadline || (computing && deadline - now <= spin_limit)) {
            // The game computes: a count is spun, and the browser has the thread once a slice.
            while (now < deadline) now = yield_.now();
            if (!computing) {
                yield_.sleep(console::Duration::zero());
                last_yield_ = yield_.now();
            }
            return;
        }
        about_to_sleep();
        const console::Duration until = std::clamp(needed, now, deadline);
        yield_.sleep(until - now);
        last_yield_ = yield_.now();
    }
}

}  // namespace web
