// SPDX-License-Identifier: GPL-2.0-or-later
// Steps a second at the speeds a player types: the real game loop on the real clock, its sound
// consumed at the real-time pace by the silent sink, the face walking from the first arrow on.
// Reported as the counter steps_per_s; measured after the intro (about 4.5 s), until the face is
// first caught or 2 s are over.

#include <benchmark/benchmark.h>

#include <chrono>

#include "console/audio/audio_output.hpp"
#include "console/console.hpp"
#include "game/flow.hpp"
#include "game/game.hpp"

namespace {

struct Enough {};

void BM_StepsPerSecond(benchmark::State& state) {
    for (auto _ : state) {
        console::RealTimebase timebase;
        console::Console con(timebase);
        console::RealTimebase audio_clock;
        console::audio::AudioOutput audio(audio_clock, console::audio::default_drivers(), con.sound,
                                          console::audio::AudioOptions{true, ""});
        game::Game g(con);
        g.speed = static_cast<std::int16_t>(state.range(0));
        game::new_game(g);  // the intro, then the board and the arrows, as in play
        con.keyboard.press(console::Keystroke::key(console::key_code::left));

        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        auto last = start;
        long steps = 0;
        try {
            game::main_loop(g, [&] {
                // A catch holds the game for its sequence: the count stops at the first one.
                if (g.lives != game::max_lives) throw Enough{};
                ++steps;
                last = Clock::now();
                if (last - start > std::chrono::seconds(2)) throw Enough{};
            });
        } catch (const Enough&) {
        }
        audio.shutdown();
        const double seconds = std::chrono::duration<double>(last - start).count();
        state.counters["steps_per_s"] = seconds > 0 ? static_cast<double>(steps) / seconds : 0;
        state.counters["steps"] = static_cast<double>(steps);
    }
}
// Speed 0 is left out: the first 256 steps only fill the tone queue, at no pace at all, and the
// face is caught long before the sound paces the game.
BENCHMARK(BM_StepsPerSecond)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(30000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
