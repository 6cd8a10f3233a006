// SPDX-License-Identifier: GPL-2.0-or-later
// dotvore --sound-check on a device the test controls: it succeeds only when the device asked
// for the notes, and otherwise fails saying why.

#include "app/sound_check.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "console/clock.hpp"
#include "tests/audio/fake_driver.hpp"

namespace {

using namespace std::chrono_literals;

struct CheckRun {
    int status;
    std::string said;
};

// The check on virtual time, through the fake device, which asks for its blocks at their moments
// as the check's waits play the clock forward.
CheckRun check(const std::shared_ptr<audio_test::FakeDriver>& driver, console::Duration grace,
               std::chrono::milliseconds patience) {
    std::FILE* out = std::tmpfile();
    EXPECT_NE(out, nullptr);
    console::SimTimebase clock;
    app::SoundCheckSetup setup;
    setup.drivers = audio_test::FakeDriver::with_sink(driver);
    setup.audio.start_grace = grace;
    setup.audio.own_thread = false;
    setup.patience = patience;
    setup.out = out;
    setup.clock = &clock;
    setup.play_until = [&](console::audio::AudioOutput& output, console::Duration until) {
        audio_test::play_until(clock, output, driver.get(), until);
    };
    CheckRun run{app::sound_check(app::Options{}, setup), ""};
    std::rewind(out);
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr) run.said += buffer;
    std::fclose(out);
    return run;
}

TEST(SoundCheck, SucceedsOnlyWhenTheDeviceAskedForTheNotes) {
    enum class Device { plays, never_asks, refuses };
    struct Case {
        const char* what;
        Device device;
        console::Duration grace;
        std::chrono::milliseconds patience;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"a device that plays", Device::plays, 5s, 15s, 0,
         "sound check: played through fake: test device\n"},
        // Given up by the output after its grace: the sink played the notes.
        {"a device that opens but never asks, past its grace", Device::never_asks, 300ms, 15s, 1,
         "sound check: the notes went silently: fake: test device asked for no sound within"},
        // The check's patience ends first: the output still counts on the device.
        {"a device that opens but never asks, within its grace", Device::never_asks, 1h, 500ms, 1,
         "sound check: the notes went silently: the device played nothing\n"},
        {"no device", Device::refuses, 5s, 15s, 1,
         "sound check: no sound device (fake: refused); the game plays silently\n"},
    };
    for (const Case& c : cases) {
        auto driver = std::make_shared<audio_test::FakeDriver>();
        driver->refuse = c.device == Device::refuses;
        if (c.device == Device::never_asks) driver->slow_start_ms = 3'600'000;  // an hour
        const CheckRun run = check(driver, c.grace, c.patience);
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.said;
        EXPECT_NE(run.said.find(c.says), std::string::npos) << c.what << ": " << run.said;
        if (c.device == Device::plays) {
            EXPECT_GT(driver->blocks, 0u) << c.what;
        }
    }
}

}  // namespace
