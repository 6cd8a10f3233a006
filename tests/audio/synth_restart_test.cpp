// SPDX-License-Identifier: GPL-2.0-or-later
// The synthesiser after the voice fell idle: an entry that comes while the last one's end is only
// taken ahead follows it as if it had been waiting; one that comes later starts at the first
// sample not yet rendered.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "console/synth.hpp"

namespace {

using console::Synth;

// A queue of (pitch, ticks) entries that the synthesiser empties tick by tick.
struct Entries {
    struct Entry {
        std::uint16_t pitch;
        int ticks;
    };
    std::deque<Entry> queue;
    std::uint16_t tick() {
        if (queue.empty()) return 0;
        const std::uint16_t p = queue.front().pitch;
        if (--queue.front().ticks == 0) queue.pop_front();
        return p;
    }
    bool idle() const { return queue.empty(); }
};

std::vector<float> render(Synth& synth, std::size_t n) {
    std::vector<float> out(n);
    synth.render(out.data(), n);
    return out;
}

TEST(SynthRestart, AnEntryQueuedWithinTheLookAheadJoinsTheLastOneExactly) {
    // 10 ticks of 1000 Hz end at sample 823.9; the first block ends at 815, so the end of the
    // entry and the silence after it are only taken ahead, not rendered.
    struct Case {
        const char* name;
        std::uint16_t second_pitch;
    };
    for (const Case c : {Case{"same pitch: the wave runs on", 1000}, Case{"a new pitch", 1500}}) {
        SCOPED_TRACE(c.name);
        Entries joined;
        joined.queue = {{1000, 10}, {c.second_pitch, 10}};
        Synth reference([&] { return joined.tick(); }, 48000, [&] { return joined.idle(); });
        const std::vector<float> want = render(reference, 4000);

        Entries late;
        late.queue = {{1000, 10}};
        Synth synth([&] { return late.tick(); }, 48000, [&] { return late.idle(); });
        std::vector<float> got = render(synth, 815);
        ASSERT_TRUE(late.idle()) << "the first entry was not taken ahead to its end";
        late.queue.push_back({c.second_pitch, 10});
        const std::vector<float> rest = render(synth, 4000 - 815);
        got.insert(got.end(), rest.begin(), rest.end());
        // The first block already holds the lead-in of the step down to silence taken ahead;
        // from the next sample on, the wave is the one that had both entries from the start.
        for (std::size_t i = 815; i < want.size(); ++i) ASSERT_NEAR(got[i], want[i], 1e-5f) << i;
    }
}

TEST(SynthRestart, AnEntryAfterRenderedSilenceStartsAtTheNextSample) {
    Entries e;
    e.queue = {{1000, 10}};
    Synth synth([&] { return e.tick(); }, 48000, [&] { return e.idle(); });
    render(synth, 2000);  // the entry and 1176 samples of silence
    e.queue.push_back({1000, 10});
    const std::vector<float> out = render(synth, 2000);
    // The step up out of silence is centred on the block's first sample.
    EXPECT_GT(out[0], Synth::level * 0.3f);
    EXPECT_GT(out[1], Synth::level * 0.9f);
}

}  // namespace
