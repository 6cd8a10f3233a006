// SPDX-License-Identifier: GPL-2.0-or-later
// A long soak on the simulated console: a thousand games by scripted players, with the game's
// bookkeeping checked against the Screen after every pass of the main loop. The games are played
// in shards, each on its own console from its own time of day, so that ctest runs them side by
// side.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/flow.hpp"
#include "game/playfield.hpp"
#include "tests/support/game_run.hpp"
#include "tests/support/screen_player.hpp"

namespace {

using testing_support::ScreenPlayer;

constexpr int games = 1000;
constexpr int shards = 8;
// A player plays its own style for this many passes; then it stands as long, walks at random as
// long, and so on. A standing player is caught sooner or later unless the chasers have fallen
// into a round that never reaches its cell, which the next walk breaks.
constexpr int phase_passes = 3000;
// No game of the soak comes near this; one that does has stopped ending.
constexpr long max_game_passes = 200'000;

struct GameDidNotEnd {};

bool is_wall(std::uint8_t g) {
    return g != console::glyph::blank && g != console::glyph::dot;
}

class Soak {
  public:
    explicit Soak(game::Game& g) : g_(g), s_(g.con.screen) {}

    // The playfield as drawn, before anybody moves.
    void remember_walls() { drawn_ = s_.snapshot(); }

    // Every invariant that must hold between two passes; returns the first broken one.
    std::string check() const {
        const console::ScreenSnapshot now = s_.snapshot();
        int dots_on_screen = 0;
        for (int r = game::first_maze_row; r <= game::last_maze_row; ++r)
            for (int c = 0; c < 40; ++c)
                dots_on_screen += now.at(r, game::key_column(c)).glyph == console::glyph::dot;
        int dots_under = 0;
        for (int i = game::first_chaser; i <= game::last_chaser; ++i)
            dots_under += g_.actors[i].under == console::glyph::dot;
        if (dots_on_screen + dots_under != g_.dots_left)
            return "dots on screen " + std::to_string(dots_on_screen) + " + under chasers " +
                   std::to_string(dots_under) + " != dots_left " + std::to_string(g_.dots_left);
        if (testing_support::dots_shown(s_) != g_.dots_left)
            return "row 25 shows " + testing_support::row_text(s_, 25, 1, 9) + " for " +
                   std::to_string(g_.dots_left);
        for (int c = 15; c <= 17; ++c) {
            const bool face = now.at(25, c).glyph == console::glyph::player;
            if (face != (c - 15 < g_.lives))
                return "lives field wrong for " + std::to_string(g_.lives) + " lives";
        }
        for (int i = game::player_index; i <= game::last_chaser; ++i) {
            const auto& a = g_.actors[i];
            if (a.row < 2 || a.row > 23 || a.col < 1 || a.col > 38)
                return "actor " + std::to_string(i) + " at " + std::to_string(a.row) + "," +
                       std::to_string(a.col);
        }
        for (int r = 1; r <= 24; ++r) {
            for (int c = 1; c <= 79; ++c) {
                const auto& was = drawn_.at(r, c);
                if (is_wall(was.glyph) && !(now.at(r, c) == was))
                    return "wall changed at " + std::to_string(r) + "," + std::to_string(c);
            }
            if (now.at(r, 80).glyph != console::glyph::blank)
                return "column 80 written on row " + std::to_string(r);
        }
        return {};
    }

  private:
    game::Game& g_;
    console::Screen& s_;
    console::ScreenSnapshot drawn_;
};

// The number of games: DOTVORE_SOAK_GAMES=N, or the argument --soak-games=N where the program
// does not see the environment (under node).
int game_count() {
    for (const std::string& arg : testing::internal::GetArgvs())
        if (arg.rfind("--soak-games=", 0) == 0) return std::atoi(arg.c_str() + 13);
    if (const char* env = std::getenv("DOTVORE_SOAK_GAMES")) return std::atoi(env);
    return games;
}

class SoakShard : public ::testing::TestWithParam<int> {};

TEST_P(SoakShard, GamesKeepTheScreenAndTheBookkeepingInStep) {
    const int shard = GetParam();
    // The games are dealt out in turn: shard k plays games k, k + shards, ...
    const int total = game_count();
    const int count = total / shards + (shard < total % shards ? 1 : 0);
    console::SimConsole sim({10 + shard, 0, 0, 0});
    game::Game g(sim.console);
    g.speed = 0;  // the sound paces the game, as at the fastest setting
    ScreenPlayer greedy(sim, ScreenPlayer::Style::greedy, 7 + 2 * shard);
    ScreenPlayer random(sim, ScreenPlayer::Style::random, 11 + 2 * shard);

    int won = 0;
    int lost = 0;
    long passes = 0;
    long longest = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int n = 0; n < count; ++n) {
        game::new_game(g);
        Soak soak(g);
        soak.remember_walls();
        ScreenPlayer& player = n % 2 == 0 ? greedy : random;
        std::string broken;
        long game_passes = 0;
        game::Outcome o = game::Outcome::playing;
        try {
            o = game::main_loop(g, [&] {
                ++passes;
                if (broken.empty()) broken = soak.check();
                if (++game_passes > max_game_passes) throw GameDidNotEnd{};
                const long phase = game_passes / phase_passes;
                if (phase == 0) {
                    player.look();
                } else if (phase % 2 == 0) {
                    random.look();
                }
                // With no delay loop the next check point would come only inside the next step,
                // after it has read the requested direction: deliver the press between passes.
                g.con.keyboard.deliver_key_event();
            });
        } catch (const GameDidNotEnd&) {
            FAIL() << "shard " << shard << " game " << n << " still playing after "
                   << max_game_passes << " passes";
        }
        ASSERT_EQ(broken, "") << "shard " << shard << " game " << n;
        longest = std::max(longest, game_passes);
        (o == game::Outcome::won ? won : lost)++;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf(
        "soak: shard %d: %d games (%d won, %d lost), %ld passes (longest game %ld) in %.1f s: "
        "%.1f games per second\n",
        shard, count, won, lost, passes, longest, seconds, count / seconds);
}

INSTANTIATE_TEST_SUITE_P(AThousandGames, SoakShard, ::testing::Range(0, shards));

}  // namespace
