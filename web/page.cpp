// SPDX-License-Identifier: GPL-2.0-or-later
// The web page's entry: the same game on the same console, on the page's one thread. Every wait
// gives the thread back to the browser (web/web_timebase.hpp) until its deadline, a key, or what
// the page's front end needs next; before each sleep the front end takes the keys that came,
// shows the Screen if it changed (paced as every front end is) and renders the sound that is due.
// After the program ends the page shows its last line and, when asked, starts it again.

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/display_pacer.hpp"
#include "console/fast_tick.hpp"
#include "console/front_end.hpp"
#include "console/pixels/font.hpp"
#include "console/pixels/pixels.hpp"
#include "console/program_end.hpp"
#include "console/synth.hpp"
#include "game/flow.hpp"
#include "web/key_map.hpp"
#include "web/web_timebase.hpp"

// ---- What the page (web/page.js) offers the game. ----

// clang-format off
EM_ASYNC_JS(void, page_sleep, (double ms), {
    await Module.dotvorePage.sleep(ms);
});
EM_JS(int, page_take_key, (char* key, char* code, int size), {
    const k = Module.dotvorePage.takeKey();
    if (!k) return -1;
    stringToUTF8(k.key, key, size);
    stringToUTF8(k.code || "", code, size);
    return (k.ctrl ? 1 : 0) | (k.alt ? 2 : 0) | (k.shift ? 4 : 0);
});
EM_JS(void, page_show, (const std::uint8_t* pixels, const std::uint8_t* cells, int cursor_row,
                        int cursor_col, int cursor_visible, const int* rects, int count), {
    Module.dotvorePage.show(new Uint8ClampedArray(HEAPU8.buffer, pixels, 720 * 400 * 4),
                            HEAPU8.subarray(cells, cells + 4000), cursor_row, cursor_col,
                            cursor_visible, HEAP32.slice(rects >> 2, (rects >> 2) + 4 * count));
});
EM_JS(double, page_sample_rate, (), {
    return Module.dotvorePage.sampleRate();
});
EM_JS(double, page_audio_lead, (), {
    return Module.dotvorePage.audioLead();
});
EM_JS(void, page_icon, (const std::uint8_t* rows), {
    Module.dotvorePage.icon(HEAPU8.subarray(rows, rows + 16));
});
EM_JS(int, page_wants_audio, (), {
    return Module.dotvorePage.wantsAudio() ? 1 : 0;
});
EM_JS(int, page_muted, (), {
    return Module.dotvorePage.muted() ? 1 : 0;
});
EM_JS(int, page_output_starting, (), {
    return Module.dotvorePage.outputStarting() ? 1 : 0;
});
EM_ASYNC_JS(int, page_wait_for_output, (), {
    return (await Module.dotvorePage.untilOutput()) ? 1 : 0;
});
EM_JS(void, page_audio, (const float* samples, int frames), {
    Module.dotvorePage.audio(HEAPF32.slice(samples >> 2, (samples >> 2) + frames));
});
EM_JS(int, page_hidden, (), {
    return document.hidden ? 1 : 0;
});
EM_ASYNC_JS(void, page_wait_until_shown, (), {
    await Module.dotvorePage.untilShown();
});
EM_JS(void, page_quiet, (int quiet), {
    Module.dotvorePage.quiet(!!quiet);
});
EM_JS(void, page_started, (), {
    Module.dotvorePage.started();
});
EM_ASYNC_JS(void, page_ended, (const char* line), {
    await Module.dotvorePage.ended(UTF8ToString(line));
});
// clang-format on

namespace {

using console::Duration;
using namespace std::chrono_literals;

// The browser's clock (performance.now) and its event loop.
class BrowserYield final : public web::Yield {
  public:
    Duration now() override {
        return std::chrono::duration_cast<Duration>(
            std::chrono::duration<double, std::milli>(emscripten_get_now()));
    }
    // The browser's timers count whole milliseconds and cut a fraction off: a sleep is rounded
    // up, so it never ends before the moment it was for (and wakes again for the rest).
    void sleep(Duration d) override {
        page_sleep(std::ceil(std::chrono::duration<double, std::milli>(d).count()));
    }
};

// The page's front end: the picture on the canvas, the keys of the page, the sound through the
// page's output.
class PageFrontEnd final : public console::FrontEnd {
  public:
    // The sound output is suspended once nothing has sounded for this long.
    static constexpr Duration quiet_after = 1s;
    // Samples this small are silence (-80 dB).
    static constexpr float silence = 1e-4f;
    // How far ahead of the voice a foreground entry may be queued.
    static constexpr Duration foreground_lead = 64ms;

    PageFrontEnd(console::Console& con, web::WebTimebase& timebase)
        : con_(con),
          timebase_(timebase),
          picture_(console::pixels::palette_rgba_bytes()),
          rate_(static_cast<int>(page_sample_rate())),
          audio_lead_(page_lead()),
          synth_([this] { return con_.sound.voice().tick(); }, rate_,
                 [this] { return con_.sound.voice().idle(); }),
          audio_origin_(timebase.now()),
          sounded_at_(timebase.now()) {
        timebase_.set_before_slice([this] { return work(); });
        // The voice is rendered a slice's worth (or a late timer's) at a time: a foreground entry
        // joins the one before it only when it is in the queue before that burst reaches the
        // end of the one before.
        con_.sound.set_foreground_lead(
            static_cast<std::uint32_t>(console::fast_ticks_at(foreground_lead) + 2));
    }
    ~PageFrontEnd() override { give_back(); }

    // Everything the terminal's threads would do, done before the page sleeps: the moment it
    // needs the thread again (a frame, a blink or cursor turn, sound to render).
    Duration work() {
        if (given_back_) return web::WebTimebase::nothing_due;
        if (page_hidden() != 0) hold_while_hidden();
        take_keys();
        Duration needed = render_audio();
        // The game is about to sleep: what it wrote is one burst.
        if (con_.screen.generation() != shown_generation_) pace_.burst_over(timebase_.now());
        if (pace_.due_at(timebase_.now())) show(false);
        if (const auto due = pace_.due()) needed = std::min(needed, *due);
        return needed;
    }

    void show_now() override { show(true); }

    void give_back() override {
        if (given_back_) return;
        given_back_ = true;
        timebase_.set_before_slice(nullptr);
        con_.sound.set_foreground_lead(0);
    }

  private:
    // A page nobody sees does not play: the game stops where it is, as a suspended program does,
    // and the sound goes on from where it stopped when the page is shown again.
    void hold_while_hidden() {
        const Duration hidden_at = timebase_.now();
        page_wait_until_shown();
        audio_origin_ += timebase_.now() - hidden_at;
        picture_.invalidate();
        show(true);
        sounded_at_ = timebase_.now();
    }

    // How far ahead the page's output wants the sound (it grows after an underrun).
    static Duration page_lead() {
        return std::chrono::duration_cast<Duration>(
            std::chrono::duration<double>(page_audio_lead()));
    }

    // The page's output starts after the player's first key or tap (a second or two in some
    // browsers): a game about to sound waits for it there, as for a sound device that opens, and
    // its clock and sound go on together from where they stood. False when a key came first; it
    // is taken before the game waits again.
    bool wait_for_output() {
        const Duration at = timebase_.now();
        const bool running = page_wait_for_output() != 0;
        const Duration held = timebase_.now() - at;
        audio_origin_ += held;
        sounded_at_ += held;
        return running || page_output_starting() == 0;
    }

    void take_keys() {
        std::array<char, 64> name{};
        std::array<char, 64> code{};
        for (;;) {
            const int modifiers =
                page_take_key(name.data(), code.data(), static_cast<int>(name.size()));
            if (modifiers < 0) return;
            const auto key =
                web::page_key(name.data(), code.data(),
                              {(modifiers & 1) != 0, (modifiers & 2) != 0, (modifiers & 4) != 0});
            if (!key) continue;
            if (key->kind == web::PageKey::Kind::break_request)
                con_.keyboard.request_break();
            else
                con_.keyboard.press(key->keystroke);
        }
    }

    // Renders every sample due by now plus the lead: the voice empties the tone queue at the
    // real-time pace whether or not the browser plays the sound yet. Silence is rendered but not
    // sent once nothing has sounded for quiet_after, and the page's output is suspended then.
    // Returns when sound must be rendered again (nothing_due once quiet).
    Duration render_audio() {
        if (page_output_starting() != 0 && !con_.sound.voice().idle() && !wait_for_output())
            return timebase_.now();
        audio_lead_ = page_lead();
        const Duration now = timebase_.now();
        const double elapsed = std::chrono::duration<double>(now - audio_origin_).count();
        const auto due = static_cast<std::uint64_t>(
            (elapsed + std::chrono::duration<double>(audio_lead_).count()) * rate_);
        // Quiet is what the output would play, not the queue's state: a queue may hold a rest,
        // and an entry's sound dies away after its end.
        while (synth_.frames_rendered() < due) {
            const auto n = static_cast<std::size_t>(
                std::min<std::uint64_t>(due - synth_.frames_rendered(), samples_.size()));
            synth_.render(samples_.data(), n);
            const bool sounding = std::any_of(samples_.begin(), samples_.begin() + n,
                                              [](float x) { return std::fabs(x) > silence; });
            if (sounding) {
                sounded_at_ = now;
                if (quiet_) {
                    quiet_ = false;
                    page_quiet(0);
                }
            } else if (!quiet_ && now - sounded_at_ >= quiet_after) {
                quiet_ = true;
                page_quiet(1);
            }
            if (!quiet_ && page_wants_audio() != 0)
                page_audio(samples_.data(), static_cast<int>(n));
        }
        // Once quiet, the page sleeps until the game wakes it; a sound queued then is rendered
        // in the wait that follows.
        if (quiet_) return web::WebTimebase::nothing_due;
        // Muted, nothing is sent: the sound is rendered (the voice going on at the real-time
        // pace) whenever the game wakes for itself, and clearing Mute wakes the page at once.
        if (page_muted() != 0) return web::WebTimebase::nothing_due;
        // Rendered again while half the lead is left: each refill is one post of half the lead,
        // and a late timer of the browser still finds sound queued (a sleep late enough to come
        // near the end grows the lead). Silence is sent too until the output is quiet, as a
        // device asks for blocks until it is paused: an output run dry would play the next sound
        // late by the gap.
        return now + audio_lead_ / 2;
    }

    void show(bool now) {
        const Duration t = timebase_.now();
        const console::pixels::Phase phase = console::pixels::phase_at(t);
        const std::uint64_t generation = con_.screen.generation();
        const auto turn = [&]() -> std::optional<Duration> {
            if (!picture_.has_blink() && !picture_.has_cursor()) return std::nullopt;
            return console::pixels::next_turn(t, picture_.has_cursor());
        };
        if (generation == shown_generation_ && phase == shown_phase_ && !now) {
            pace_.drawn(t, turn());
            return;
        }
        const console::ScreenSnapshot snapshot = con_.screen.snapshot();
        const std::vector<int>& drawn = picture_.update(snapshot, phase);
        shown_generation_ = snapshot.generation;
        shown_phase_ = phase;
        pace_.drawn(t, turn());
        // One rectangle (x, y, w, h) per run of drawn cells on a row: only they are put on the
        // canvas.
        rects_.clear();
        for (std::size_t i = 0; i < drawn.size();) {
            const int row = drawn[i] / console::ScreenSnapshot::cols;
            const int first = drawn[i] % console::ScreenSnapshot::cols;
            std::size_t j = i + 1;
            while (j < drawn.size() && drawn[j] == drawn[j - 1] + 1 &&
                   drawn[j] / console::ScreenSnapshot::cols == row) {
                ++j;
            }
            const int count = static_cast<int>(j - i);
            rects_.insert(rects_.end(),
                          {first * console::pixels::cell_width, row * console::pixels::cell_height,
                           count * console::pixels::cell_width, console::pixels::cell_height});
            i = j;
        }
        const std::span<const std::uint32_t> pixels = picture_.pixels();
        page_show(reinterpret_cast<const std::uint8_t*>(pixels.data()),
                  reinterpret_cast<const std::uint8_t*>(snapshot.cells.data()), snapshot.cursor_row,
                  snapshot.cursor_col, snapshot.cursor_visible ? 1 : 0, rects_.data(),
                  static_cast<int>(rects_.size() / 4));
    }

    console::Console& con_;
    web::WebTimebase& timebase_;
    console::pixels::Picture picture_;
    int rate_;
    // Sound is rendered this far ahead of the clock (as little as the page's output allows, read
    // before each render); the output keeps as much queued and drops what comes later.
    Duration audio_lead_;
    console::Synth synth_;
    Duration audio_origin_;
    Duration sounded_at_;
    std::array<float, 2048> samples_{};
    std::uint64_t shown_generation_ = ~std::uint64_t{0};
    console::pixels::Phase shown_phase_{};
    console::FramePace pace_;
    std::vector<int> rects_;
    bool quiet_ = false;
    bool given_back_ = false;
};

// One run of the program, as app/ runs it in a terminal: the last line it leaves.
std::string run_once(BrowserYield& yield) {
    web::WebTimebase timebase(yield);
    console::Console con(timebase);
    PageFrontEnd page(con, timebase);
    const console::ProgramOutcome outcome =
        console::run_to_end(con, [&con] { return game::run_program(con); });
    const std::string message = outcome.failed ? "dotvore: " + outcome.line : outcome.line;
    con.sound.stop_sound();
    page.show_now();
    page.give_back();
    return message;
}

}  // namespace

int main() {
    BrowserYield yield;
    page_icon(console::pixels::vga_font[1].data());
    for (;;) {
        page_started();
        const std::string line = run_once(yield);
        // Only ASCII reaches the page's line; the game's own messages are all ASCII.
        std::string shown;
        for (char c : line) shown += (c >= 32 && c < 127) ? c : '?';
        page_ended(shown.c_str());
    }
}
