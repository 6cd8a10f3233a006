// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/screen_player.hpp"

#include <array>
#include <deque>

namespace testing_support {

namespace {

using console::ArrowKey;
using game::board_columns;
using game::Cell;
using game::first_maze_row;
using game::last_maze_row;

struct Step {
    ArrowKey key;
    int drow;
    int dcol;
};
constexpr std::array<Step, 4> steps{{{ArrowKey::up, -1, 0},
                                     {ArrowKey::left, 0, -1},
                                     {ArrowKey::right, 0, 1},
                                     {ArrowKey::down, 1, 0}}};

std::uint8_t glyph_at(const console::ScreenSnapshot& s, int row, int col) {
    return s.at(row, game::key_column(col)).glyph;
}

bool is_chaser(std::uint8_t g) {
    return g >= console::glyph::heart && g <= console::glyph::spade;
}

// What one person sees of the board: which cells can be walked and where things are.
struct View {
    // One copy of the Screen per look: what the eye takes in at once.
    explicit View(const console::Screen& s) : screen(s.snapshot()) {}
    const console::ScreenSnapshot screen;

    bool inside(int r, int c) const {
        return r >= first_maze_row && r <= last_maze_row && c >= 0 && c < board_columns;
    }
    std::uint8_t glyph(int r, int c) const { return glyph_at(screen, r, c); }
    bool grey_chaser(int r, int c) const {
        return is_chaser(glyph(r, c)) && screen.at(r, game::key_column(c)).attribute <= 7;
    }
    bool frightened_chaser(int r, int c) const {
        return is_chaser(glyph(r, c)) && screen.at(r, game::key_column(c)).attribute > 7;
    }
    // The cell one step away, following the tunnel's wrap; nullopt for a wall.
    std::optional<Cell> neighbour(Cell from, const Step& st) const {
        int r = from.row + st.drow;
        int c = from.col + st.dcol;
        if (!inside(r, c)) return std::nullopt;
        std::uint8_t g = glyph(r, c);
        if (r == game::tunnel_row && g == console::glyph::tunnel) {
            c = game::mirrored_col(from.col);
            g = glyph(r, c);
            if (g != console::glyph::blank && g != console::glyph::dot) return std::nullopt;
        }
        if (g == console::glyph::blank || g == console::glyph::dot || is_chaser(g) ||
            g == console::glyph::player) {
            return Cell{static_cast<std::int16_t>(r), static_cast<std::int16_t>(c)};
        }
        return std::nullopt;
    }
};

using Grid = std::array<std::array<int, board_columns>, 26>;

// Walking distance from every grey chaser.
Grid danger_map(const View& v) {
    Grid d{};
    for (auto& row : d) row.fill(1000);
    std::deque<Cell> q;
    for (int r = first_maze_row; r <= last_maze_row; ++r)
        for (int c = 0; c < board_columns; ++c)
            if (v.grey_chaser(r, c)) {
                d[r][c] = 0;
                q.push_back({static_cast<std::int16_t>(r), static_cast<std::int16_t>(c)});
            }
    while (!q.empty()) {
        const Cell cur = q.front();
        q.pop_front();
        for (const Step& st : steps) {
            auto n = v.neighbour(cur, st);
            if (n && d[n->row][n->col] > d[cur.row][cur.col] + 1) {
                d[n->row][n->col] = d[cur.row][cur.col] + 1;
                q.push_back(*n);
            }
        }
    }
    return d;
}

}  // namespace

ScreenPlayer::ScreenPlayer(console::SimConsole& sim, Style style, std::uint32_t seed)
    : sim_(sim), style_(style), rng_(seed) {}

std::optional<Cell> ScreenPlayer::find_player(const console::Screen& live) {
    const console::ScreenSnapshot screen = live.snapshot();
    for (int r = first_maze_row; r <= last_maze_row; ++r)
        for (int c = 0; c < board_columns; ++c)
            if (glyph_at(screen, r, c) == console::glyph::player)
                return Cell{static_cast<std::int16_t>(r), static_cast<std::int16_t>(c)};
    return std::nullopt;
}

void ScreenPlayer::press(ArrowKey key) {
    static constexpr std::array<std::uint8_t, 4> codes{
        console::key_code::up, console::key_code::left, console::key_code::right,
        console::key_code::down};
    sim_.press(console::Keystroke::key(codes[static_cast<int>(key)]));
    last_ = key;
}

void ScreenPlayer::look() {
    if (style_ == Style::random) {
        if (sim_.timebase.now() < next_random_press_) return;
        // Straight from the engine, whose numbers the standard fixes (the distributions differ
        // from one standard library to the next): the same games natively and under node.
        press(static_cast<ArrowKey>(rng_() % 4));
        next_random_press_ = sim_.timebase.now() + std::chrono::milliseconds(50 + rng_() % 1451);
        return;
    }
    // Nothing has changed since the last look: nothing new to decide.
    const std::uint64_t generation = sim_.console.screen.generation();
    if (generation == seen_generation_) return;
    seen_generation_ = generation;
    const auto at = find_player(sim_.console.screen);
    if (!at) {
        // Not drawn: after a lost life the requested direction is forgotten, so press afresh.
        last_.reset();
        return;
    }
    if (auto key = greedy_choice(*at); key && key != last_) press(*key);
}

std::optional<ArrowKey> ScreenPlayer::greedy_choice(Cell from) {
    const View v(sim_.console.screen);
    const Grid danger = danger_map(v);
    // A cell is safe when the face gets there well before any grey chaser could.
    constexpr int margin = 2;
    auto safe = [&](Cell c, int depth) { return danger[c.row][c.col] > depth + margin; };

    // Breadth-first search over safe cells; the first step of the way to the nearest prize.
    Grid depth{};
    for (auto& row : depth) row.fill(-1);
    std::deque<std::pair<Cell, int>> q;  // cell, index of the first step
    depth[from.row][from.col] = 0;
    for (int i = 0; i < 4; ++i) {
        auto n = v.neighbour(from, steps[i]);
        if (!n || depth[n->row][n->col] >= 0 || !safe(*n, 1)) continue;
        if (v.grey_chaser(n->row, n->col)) continue;
        depth[n->row][n->col] = 1;
        q.push_back({*n, i});
    }
    while (!q.empty()) {
        auto [cur, first] = q.front();
        q.pop_front();
        const std::uint8_t g = v.glyph(cur.row, cur.col);
        if (g == console::glyph::dot || v.frightened_chaser(cur.row, cur.col))
            return steps[first].key;
        const int d = depth[cur.row][cur.col] + 1;
        for (const Step& st : steps) {
            auto n = v.neighbour(cur, st);
            if (!n || depth[n->row][n->col] >= 0 || !safe(*n, d)) continue;
            depth[n->row][n->col] = d;
            q.push_back({*n, first});
        }
    }
    // No safe way to anything: step to where the most room is left that the face reaches
    // before the grey chasers do, the farthest from them on a tie.
    auto room = [&](Cell start) {
        Grid seen{};
        std::deque<std::pair<Cell, int>> open{{start, 1}};
        seen[start.row][start.col] = 1;
        int cells = 0;
        while (!open.empty()) {
            auto [cur, d] = open.front();
            open.pop_front();
            ++cells;
            for (const Step& st : steps) {
                auto n = v.neighbour(cur, st);
                if (!n || seen[n->row][n->col] || danger[n->row][n->col] <= d + 1) continue;
                seen[n->row][n->col] = 1;
                open.push_back({*n, d + 1});
            }
        }
        return cells;
    };
    std::optional<ArrowKey> best;
    std::pair<int, int> best_score{-1, -1};
    for (const Step& st : steps) {
        auto n = v.neighbour(from, st);
        if (!n || v.grey_chaser(n->row, n->col)) continue;
        const std::pair<int, int> score{room(*n), danger[n->row][n->col]};
        if (score > best_score) {
            best_score = score;
            best = st.key;
        }
    }
    return best;
}

}  // namespace testing_support
