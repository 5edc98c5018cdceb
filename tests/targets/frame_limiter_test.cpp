// The frame limiter on a fake clock: how long it sleeps and when it lets a present through.
#include "targets/frame_limiter.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/fake_frame_clock.h"

namespace {

struct LimiterCase {
    int maxFps;
    int64_t elapsedMs;  // since the last present
    std::vector<uint32_t> sleeps;
};

class FrameLimiterTest : public ::testing::TestWithParam<LimiterCase> {};

TEST_P(FrameLimiterTest, SleepsTheWholeMillisecondsLeft) {
    const LimiterCase& c = GetParam();
    FakeFrameClock clock;
    FrameLimiter limiter(&clock);
    clock.AdvanceMs(c.elapsedMs);
    limiter.WaitForNextPresent(c.maxFps);
    EXPECT_EQ(clock.sleeps, c.sleeps);
}

INSTANTIATE_TEST_SUITE_P(Rates, FrameLimiterTest,
                         ::testing::Values(LimiterCase{30, 10, {23}},  // 1000 / 30 = 33 ms
                                           LimiterCase{30, 33, {}},    // the interval has passed
                                           LimiterCase{30, 500, {}},
                                           LimiterCase{0, 0, {}},      // no limit
                                           LimiterCase{-5, 0, {}},     // a negative limit
                                           LimiterCase{2000, 0, {}},   // interval 0
                                           LimiterCase{1000, 0, {1}},  // interval 1
                                           LimiterCase{40, 0, {25}}));

// A sleep that returns early is followed by more waiting, down to yields for what is left of the
// last millisecond; one that returns late is not made up for.
TEST(FrameLimiter, WaitsOutWhatAShortSleepLeft) {
    FakeFrameClock clock;
    FrameLimiter limiter(&clock);
    clock.sleepError = -1500;  // 1.5 ms early
    const int64_t start = clock.now;
    limiter.WaitForNextPresent(40);
    EXPECT_GE(clock.now - start, 25 * FakeFrameClock::kTicksPerMs);
    EXPECT_LT(clock.now - start, 26 * FakeFrameClock::kTicksPerMs);
    ASSERT_GE(clock.sleeps.size(), 2u);
    EXPECT_EQ(clock.sleeps[0], 25u);
    EXPECT_EQ(clock.sleeps[1], 1u);
}

TEST(FrameLimiter, TheIntervalStartsWhenThePresentEnds) {
    FakeFrameClock clock;
    FrameLimiter limiter(&clock);
    clock.AdvanceMs(100);
    limiter.Presented();
    clock.AdvanceMs(5);
    limiter.WaitForNextPresent(10);
    EXPECT_EQ(clock.sleeps, (std::vector<uint32_t>{95}));
}

}  // namespace
