// SPDX-License-Identifier: GPL-2.0-or-later
// Lines up what a sound server played (its monitor, recorded) with what the game recorded itself
// (--wav), sample for sample, and counts the places where they part: a dropout (the server
// played silence the game never made: an underrun) shifts the monitor later, a gap in the
// monitor's own recording shifts it earlier. Prints one line of NAME VALUE pairs:
//   offset N      where the game's first loud sample lies in the monitor, in samples
//   compared N    samples compared, from that sample on
//   underruns N   places the monitor fell behind the game
//   lost N        places the monitor's recording skipped ahead, or held other samples for a
//                 while
//   worst N       the largest difference of two samples compared, in steps of 16 bits
//   unmatched N   1 when, before the monitor ended, the game's sound could not be found in it
//                 any more (the rest was never played, or the monitor is broken from there on),
//                 else 0
// and exits 1 when the two cannot be lined up at all. Each place where they part is told on
// standard error, with its time in the recording and in the monitor.
//   wav_align GAME.wav MONITOR.raw   (MONITOR: bare 16-bit little-endian mono samples)

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace {

using Samples = std::vector<int>;

std::vector<unsigned char> read(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Samples pcm16(const std::vector<unsigned char>& b, std::size_t from) {
    Samples x;
    for (std::size_t i = from; i + 1 < b.size(); i += 2)
        x.push_back(static_cast<std::int16_t>(b[i] | b[i + 1] << 8));
    return x;
}

// Two samples agree within this (the server mixes in floating point and back).
constexpr int tolerance = 24;
constexpr int loud = 3000;                 // about a third of the game's level
constexpr std::size_t window = 2048;       // samples that must agree to accept an offset
constexpr long search_back = 48000 * 2;    // a gap in the monitor's recording
constexpr long search_ahead = 48000 * 5;   // silence the server played (underrun, restart)
constexpr std::size_t retry_span = 48000;  // how far on a parting is looked past
constexpr long near_shift = 2400;          // 50 ms: the dropouts and skips of a server under load

std::size_t first_loud(const Samples& x, std::size_t from) {
    for (std::size_t i = from; i < x.size(); ++i)
        if (std::abs(x[i]) >= loud) return i;
    return x.size();
}

// Does the game's stretch from `g` match the monitor from `g + offset`?
bool agrees(const Samples& game, const Samples& mon, std::size_t g, long offset) {
    const long m = static_cast<long>(g) + offset;
    if (m < 0 || static_cast<std::size_t>(m) + window > mon.size() || g + window > game.size())
        return false;
    for (std::size_t k = 0; k < window; ++k)
        if (std::abs(game[g + k] - mon[static_cast<std::size_t>(m) + k]) > tolerance) return false;
    return true;
}

// The offset nearest to `around`, at most `back` before and `ahead` after it, at which the
// game from `g` (a loud sample) matches.
std::optional<long> find_offset(const Samples& game, const Samples& mon, std::size_t g, long around,
                                long back = search_back, long ahead = search_ahead) {
    for (long d = 0; d <= std::max(back, ahead); ++d) {
        if (d <= ahead && agrees(game, mon, g, around + d)) return around + d;
        if (d > 0 && d <= back && agrees(game, mon, g, around - d)) return around - d;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wav_align GAME.wav MONITOR.raw\n");
        return 2;
    }
    const auto wav = read(argv[1]);
    if (wav.size() < 44 || wav[0] != 'R' || wav[8] != 'W') {
        std::fprintf(stderr, "wav_align: %s is not a WAV file\n", argv[1]);
        return 2;
    }
    const Samples game = pcm16(wav, 44);
    const Samples mon = pcm16(read(argv[2]), 0);

    // The first loud sample of the game that the monitor holds too.
    std::size_t g = first_loud(game, 0);
    const std::size_t m0 = first_loud(mon, 0);
    if (g == game.size() || m0 == mon.size()) {
        std::fprintf(stderr, "wav_align: no sound in %s\n", g == game.size() ? argv[1] : argv[2]);
        return 1;
    }
    std::optional<long> offset;
    for (; g < game.size() && !offset; g = first_loud(game, g + window)) {
        offset = find_offset(game, mon, g, static_cast<long>(m0) - static_cast<long>(g));
    }
    if (!offset) {
        std::fprintf(stderr, "wav_align: the monitor does not hold the game's sound\n");
        return 1;
    }
    const long first_offset = *offset;
    long off = first_offset;
    std::size_t compared = 0, underruns = 0, lost = 0;
    bool unmatched = false;
    int worst = 0;
    for (std::size_t i = g; i < game.size();) {
        const long m = static_cast<long>(i) + off;
        if (m < 0 || static_cast<std::size_t>(m) >= mon.size()) break;
        const int diff = std::abs(game[i] - mon[static_cast<std::size_t>(m)]);
        if (diff <= tolerance) {
            worst = std::max(worst, diff);
            ++compared;
            ++i;
            continue;
        }
        // They part here: find where the game's next loud stretch lies in the monitor, a little
        // after this sample, past the edges of the part the monitor lacks or holds extra. A
        // server in trouble may part from the game several times within one window: the search
        // goes on from later stretches, up to a second on.
        // Near offsets are tried first, from later and later stretches (a window that still
        // holds part of what the monitor lacks matches nowhere near, and a tone repeats, so a
        // far offset could match by chance); then far ones (the silence of a restart).
        const std::size_t first = first_loud(game, i + 256);
        if (first + window > game.size()) break;
        std::size_t next = first;
        std::optional<long> found;
        for (; next + window <= game.size() && next < first + retry_span;
             next = first_loud(game, next + window / 4)) {
            if ((found = find_offset(game, mon, next, off, near_shift, near_shift))) break;
        }
        if (!found) found = find_offset(game, mon, next = first, off);
        if (!found) {
            // Either the monitor's recording ends within reach, or the rest was never played
            // (or the monitor is too broken from here on to find it).
            unmatched = static_cast<long>(next) + off + static_cast<long>(2 * window) <
                        static_cast<long>(mon.size());
            if (unmatched) {
                std::fprintf(stderr,
                             "wav_align: at %.3f s of the recording (%.3f s of the monitor) the "
                             "monitor is lost track of\n",
                             static_cast<double>(i) / 48000,
                             static_cast<double>(static_cast<long>(i) + off) / 48000);
            }
            break;
        }
        // Found at the same offset: the monitor held other samples for a while, not fewer or
        // more; counted with the samples it lost.
        (*found > off ? underruns : lost) += 1;
        const double at = static_cast<double>(i) / 48000;
        const double in_monitor = static_cast<double>(static_cast<long>(i) + off) / 48000;
        if (*found == off) {
            std::fprintf(stderr,
                         "wav_align: at %.3f s of the recording (%.3f s of the monitor) the "
                         "monitor differs for %zu samples\n",
                         at, in_monitor, next - i);
        } else {
            std::fprintf(stderr,
                         "wav_align: at %.3f s of the recording (%.3f s of the monitor) the "
                         "monitor %s by %ld samples\n",
                         at, in_monitor, *found > off ? "falls behind" : "skips ahead",
                         std::labs(*found - off));
        }
        off = *found;
        i = next;
    }
    std::printf("offset %ld compared %zu underruns %zu lost %zu worst %d unmatched %d\n",
                first_offset, compared, underruns, lost, worst, unmatched ? 1 : 0);
    return 0;
}
