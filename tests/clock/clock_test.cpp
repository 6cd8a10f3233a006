// SPDX-License-Identifier: GPL-2.0-or-later
// The time text and clock reading, rounding to an integer, and the random stream.

#include "console/clock.hpp"

#include <gtest/gtest.h>
#include <time.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "console/program_end.hpp"

namespace console {
namespace {

using namespace std::chrono_literals;

struct TimeCase {
    TimeOfDay time;
    const char* text;
    int reading;
};

TEST(ClockReading, TextAndReadingFromOneRoundedTime) {
    const TimeCase cases[] = {
        {{0, 0, 0, 0}, "00:00:00", 0},
        {{0, 59, 59, 49}, "00:59:59", 3599},
        {{1, 0, 0, 0}, "01:00:00", 360},
        {{10, 15, 30, 49}, "10:15:30", 4530},
        {{10, 15, 30, 50}, "10:15:31", 4531},
        {{10, 59, 59, 0}, "10:59:59", 7199},
        {{10, 59, 59, 50}, "11:00:00", 3960},
        // Hours, minutes and seconds all come from the one rounded time.
        {{10, 59, 59, 99}, "11:00:00", 3960},
        {{10, 14, 59, 50}, "10:15:00", 4500},
        {{23, 59, 59, 49}, "23:59:59", 11879},
        // The hour is not wrapped in the last half second of the day.
        {{23, 59, 59, 50}, "24:00:00", 8640},
        {{23, 59, 59, 99}, "24:00:00", 8640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(time_text(c.time), c.text);
        EXPECT_EQ(clock_reading(c.time), c.reading);
    }
}

TEST(ClockReading, FallsBackAtTheHourAndAroundMidnight) {
    EXPECT_EQ(clock_reading({10, 59, 59, 0}) - clock_reading({11, 0, 0, 0}), 3239);

    // The service reads the timebase afresh on every call.
    SimTimebase tb({23, 59, 59, 40});
    Clock clock(tb);
    EXPECT_EQ(clock.clock_reading(), 11879);
    tb.advance(100ms);  // 23:59:59.50
    EXPECT_EQ(clock.time_text(), "24:00:00");
    EXPECT_EQ(clock.clock_reading(), 8640);
    tb.advance(500ms);  // 00:00:00.00 the next day
    EXPECT_EQ(clock.time_text(), "00:00:00");
    EXPECT_EQ(clock.clock_reading(), 0);
}

TEST(RoundToInt, HalvesGoAwayFromZero) {
    const std::pair<double, int> cases[] = {
        {0.0, 0},           {0.5, 1},
        {0.49999, 0},       {0.49999999999999994, 0},  // the largest double below one half
        {-0.5, -1},         {-0.49999, 0},
        {1.5, 2},           {2.5, 3},
        {12.5, 13},         {-2.5, -3},
        {-12.4, -12},       {32767.4, 32767},
        {-32768.0, -32768}, {-32768.4, -32768},
    };
    for (const auto& [x, expected] : cases) {
        SCOPED_TRACE(x);
        ASSERT_TRUE(checked_round(x).has_value());
        EXPECT_EQ(*checked_round(x), expected);
        EXPECT_EQ(round_to_int(x), expected);
    }
}

TEST(RoundToInt, OutOfRangeOverflows) {
    const double cases[] = {32767.5,
                            -32768.5,
                            40000.0,
                            1e30,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (double x : cases) {
        SCOPED_TRACE(x);
        EXPECT_FALSE(checked_round(x).has_value());
        try {
            round_to_int(x);
            ADD_FAILURE() << "no overflow";
        } catch (const ProgramEnd& e) {
            EXPECT_EQ(e.kind(), ProgramEnd::Kind::error);
            EXPECT_EQ(e.message(), "Overflow");
        }
    }
}

TEST(RandomStream, NumbersAreMultiplesOfTwoToTheMinus24InTheUnitInterval) {
    Random r;
    constexpr int draws = 1 << 20;
    std::array<int, 256> buckets{};
    for (int i = 0; i < draws; ++i) {
        const double x = r.next_random();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
        const double scaled = x * 16777216.0;
        ASSERT_EQ(scaled, std::floor(scaled)) << x;
        ++buckets[static_cast<int>(scaled) >> 16];
    }
    // Even spread over the interval: every 1/256 holds its share within a tenth.
    for (int b = 0; b < 256; ++b) {
        EXPECT_NEAR(buckets[b], draws / 256, draws / 2560) << "bucket " << b;
    }
}

TEST(RandomStream, CoinFlipsAndSignsAreFair) {
    Random r;
    r.seed_random(4530);
    constexpr int draws = 100000;
    int heads = 0;
    int runs_of_same = 0;
    int last = -1;
    for (int i = 0; i < draws; ++i) {
        const int flip = r.coin_flip();
        ASSERT_TRUE(flip == 0 || flip == 1);
        heads += flip;
        runs_of_same += flip == last;
        last = flip;
    }
    EXPECT_NEAR(heads, draws / 2, draws / 100);
    // Successive flips are independent: a repeat follows about half the time.
    EXPECT_NEAR(runs_of_same, draws / 2, draws / 100);

    int plus = 0;
    for (int i = 0; i < draws; ++i) {
        const int sign = r.random_sign();
        ASSERT_TRUE(sign == -1 || sign == 1);
        plus += sign == 1;
    }
    EXPECT_NEAR(plus, draws / 2, draws / 100);
}

std::vector<double> draws_after_seed(Random& r, std::int16_t seed, int n) {
    r.seed_random(seed);
    std::vector<double> out;
    for (int i = 0; i < n; ++i) out.push_back(r.next_random());
    return out;
}

TEST(RandomStream, SeedingIsDeterministicAndEverySeedIsItsOwn) {
    Random a;
    Random b;
    // A fixed state at start.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.next_random(), b.next_random());

    // The same seed gives the same stream, whatever was drawn before.
    for (int i = 0; i < 37; ++i) a.next_random();
    EXPECT_EQ(draws_after_seed(a, 4531, 20), draws_after_seed(b, 4531, 20));
    EXPECT_EQ(draws_after_seed(a, -1, 20), draws_after_seed(b, -1, 20));

    // All 65536 seeds start different streams.
    std::set<std::tuple<double, double, double>> starts;
    Random r;
    for (int n = -32768; n <= 32767; ++n) {
        const auto d = draws_after_seed(r, static_cast<std::int16_t>(n), 3);
        starts.emplace(d[0], d[1], d[2]);
    }
    EXPECT_EQ(starts.size(), 65536u);
}

// Hundredths since local midnight of a clock_gettime reading, broken down with localtime_r.
std::int64_t local_hundredths(const timespec& ts) {
    std::tm local{};
    localtime_r(&ts.tv_sec, &local);
    return ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 100 +
           ts.tv_nsec / 10'000'000;
}

std::int64_t hundredths_of(const TimeOfDay& t) {
    return ((t.hours * 60LL + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
}

// Sets TZ for the life of the object and puts the old value back.
class ZoneForTest {
  public:
    explicit ZoneForTest(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneForTest() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    std::optional<std::string> old_;
};

// The real time of day is the local time with its hundredths, every field from one reading of
// the clock: it lies between two readings taken around the call. The zone is five hours and 45
// minutes ahead of UTC, so neither UTC nor a zone rounded to whole hours passes.
TEST(RealTimeOfDay, IsLocalTimeWithHundredthsFromOneReading) {
    ZoneForTest zone("<+0545>-5:45");
    RealTimebase tb;
    int compared = 0;
    int with_hundredths = 0;
    for (int i = 0; i < 200; ++i) {
        timespec before{};
        timespec after{};
        clock_gettime(CLOCK_REALTIME, &before);
        const TimeOfDay t = tb.time_of_day();
        clock_gettime(CLOCK_REALTIME, &after);
        const std::int64_t low = local_hundredths(before);
        const std::int64_t high = local_hundredths(after);
        if (high < low) continue;  // local midnight fell between the two readings
        ++compared;
        EXPECT_GE(hundredths_of(t), low) << i;
        EXPECT_LE(hundredths_of(t), high) << i;
        ASSERT_GE(t.hundredths, 0);
        ASSERT_LE(t.hundredths, 99);
        with_hundredths += t.hundredths != 0;
        // Spread the readings over a few hundredths of a second.
        const timespec nap{0, 1'000'000};
        nanosleep(&nap, nullptr);
    }
    EXPECT_GT(compared, 190);
    EXPECT_GT(with_hundredths, 0);
}

}  // namespace
}  // namespace console
