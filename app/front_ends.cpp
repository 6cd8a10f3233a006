// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/front_ends.hpp"

#include "console/terminal/terminal.hpp"
#include "console/window/window.hpp"

namespace app {

std::vector<console::FrontEndKind> front_ends() {
    // A new front end is one more line here (and its folder under console/).
    return {
        console::terminal::terminal_front_end(),
        console::window::window_front_end(),
    };
}

console::FrontEndKind front_end_for(const std::string& option) {
    const std::vector<console::FrontEndKind> kinds = front_ends();
    for (const console::FrontEndKind& kind : kinds) {
        if (kind.option == option) return kind;
    }
    return kinds.front();  // the options accept only the offered ones
}

}  // namespace app
