// SPDX-License-Identifier: GPL-2.0-or-later
// Random bytes into the key decoder, cut into reads at random places, with timeouts between some
// of them: it must never crash and only ever give keys a PC keyboard has.
#include "console/terminal/key_decoder.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

bool valid(const console::Keystroke& k) {
    using namespace console::key_code;
    if (k.special()) {
        for (std::uint8_t code : {up, down, left, right, home, end, page_up, page_down, insert, del,
                                  back_tab, f11, f12}) {
            if (k.scan_code == code) return true;
        }
        if (k.scan_code >= f1 && k.scan_code < f1 + 10) return true;
        // The Alt codes: a character key's own scan code, or Alt+1 .. Alt+= (120..131); Ctrl-@.
        return (k.scan_code >= 2 && k.scan_code <= 53) ||
               (k.scan_code >= 120 && k.scan_code <= 131);
    }
    // Character codes 1..126 from a key with its place on the keyboard, never the raw DEL: that
    // is Backspace.
    return k.char_code >= 1 && k.char_code <= 126 && k.scan_code != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    console::terminal::KeyDecoder decoder;
    std::vector<console::Keystroke> keys;
    // The first byte chooses where reads end and when the escape wait runs out.
    const std::uint8_t cuts = size > 0 ? data[0] : 0;
    for (std::size_t i = 1; i < size; ++i) {
        decoder.feed(data[i], keys);
        if ((cuts & 1) != 0 && (i % ((cuts >> 1) + 1)) == 0 && decoder.pending()) {
            decoder.expire(keys);
        }
    }
    decoder.expire(keys);
    if (decoder.pending()) std::abort();
    for (const console::Keystroke& k : keys) {
        if (!valid(k)) std::abort();
    }
    // A key never comes from nothing: at most one key per byte.
    if (keys.size() > size) std::abort();
    return 0;
}
