// The fetch thread's deadlines: the work of a tick does not stretch the
// period, and a tick that overran is not followed by a burst.
#include "mjpeg/tick_schedule.h"

#include <gtest/gtest.h>

TEST(TickScheduleTest, WaitsOnlyForWhatIsLeftOfThePeriod) {
    struct Row {
        unsigned long long tickEndsAt;  // when the last tick's work ended
        int interval;
        unsigned long wait;  // until the next tick
    } rows[] = {
        {1000, 33, 33},    // the first tick is due one period after the start
        {1040, 33, 26},    // work of 7 ms: due at 1066
        {1066, 33, 33},    // no work at all: the whole period
        {1130, 33, 2},     // work of 31 ms: due at 1132
        {1200, 33, 0},     // overran (due at 1165): at once, no catching up after
        {1210, 33, 23},    // ...the next is due one period after 1200
        {1233, 500, 500},  // a longer period after a failed connect
        {1733, 132, 132},
    };
    TickSchedule schedule(1000);
    int index = 0;
    for (const Row& row : rows) {
        schedule.Next(row.tickEndsAt, row.interval);
        EXPECT_EQ(row.wait, schedule.WaitMs(row.tickEndsAt)) << "row " << index;
        ++index;
    }
}

TEST(TickScheduleTest, AWaitCutShortWaitsOnlyForTheRestAndADueTickWaitsNone) {
    TickSchedule schedule(0);
    schedule.Next(0, 33);
    EXPECT_EQ(23ul, schedule.WaitMs(10));
    EXPECT_EQ(0ul, schedule.WaitMs(33));
    EXPECT_EQ(0ul, schedule.WaitMs(50));
}
