/*
 * Checks, against tables of cases, how a time in seconds and a rate exponent become the dialog's
 * time display text, and which rate value an exponent gives.
 */
#include "portable/time_and_rate.h"

#include <gtest/gtest.h>

#include <climits>

TEST(TimeAndRateTest, TimeDisplayText) {
    struct Case {
        int seconds;
        int exponent;
        const wchar_t* expected;
    };
    // Negative seconds show dashes whatever the exponent. INT_MAX keeps 2147483647 mod 86400 =
    // 11647 s, which is 03:14:07.
    const Case cases[] = {
        {-1, 0, L"--:--:--\t  --"},
        {-1, 3, L"--:--:--\t  --"},
        {INT_MIN, -2, L"--:--:--\t  --"},
        {605, 0, L"00:10:05   x1"},
        {605, -2, L"00:10:05 x1/4"},
        {605, -1, L"00:10:05 x1/2"},
        {605, -3, L"00:10:05 x1/8"},
        {605, 1, L"00:10:05   x2"},
        {605, 3, L"00:10:05   x8"},
        {0, 0, L"00:00:00   x1"},
        {86399, 0, L"23:59:59   x1"},
        // Whole days are dropped.
        {86400, 0, L"00:00:00   x1"},
        {3 * 86400 + 3661, 2, L"01:01:01   x4"},
        {INT_MAX, 0, L"03:14:07   x1"},
        // An exponent out of range shows its limit, never a wild number.
        {605, 40, L"00:10:05   x8"},
        {605, -40, L"00:10:05 x1/8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " at " << c.exponent);
        EXPECT_EQ(std::wstring(c.expected), FormatTimeAndRate(c.seconds, c.exponent));
    }
}

TEST(TimeAndRateTest, RateValueOfAnExponent) {
    struct Case {
        int exponent;
        int rate;
    };
    // Exponents clamp to -3..3 and give powers of two. A negative exponent gives a negative rate,
    // so -1 gives -2, which the display shows as x1/2. An exponent of 0 gives 1.
    const Case cases[] = {
        {0, 1}, {1, 2},  {2, 4},  {3, 8},       {-1, -2}, {-2, -4},  {-3, -8},
        {4, 8}, {31, 8}, {32, 8}, {INT_MAX, 8}, {-4, -8}, {-32, -8}, {INT_MIN, -8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exponent);
        EXPECT_EQ(c.rate, RateValue(c.exponent));
    }
}
