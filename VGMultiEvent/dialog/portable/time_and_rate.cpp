/*
 * Clamps rate exponents, turns them into the int rate the views take, and builds the time
 * display's text.
 */
#include "portable/time_and_rate.h"

#include <algorithm>
#include <cwchar>

int ClampRateExponent(int exponent) {
    return std::clamp(exponent, kMinRateExponent, kMaxRateExponent);
}

int RateValue(int exponent) {
    const int e = ClampRateExponent(exponent);
    // For example, e = 3 gives 8 and e = -2 gives -(1 << 2) = -4.
    return e >= 0 ? 1 << e : -(1 << -e);
}

std::wstring FormatTimeAndRate(int seconds, int rateExponent) {
    if (seconds < 0)
        return L"--:--:--\t  --";
    constexpr int kSecondsPerDay = 24 * 60 * 60;
    // Seconds wrap within a day: 90061 becomes 3661, shown as 01:01:01.
    const int inDay = seconds % kSecondsPerDay;
    const int e = ClampRateExponent(rateExponent);
    wchar_t text[64];
    if (e >= 0)
        swprintf(text, 64, L"%02d:%02d:%02d   x%d", inDay / 3600, inDay / 60 % 60, inDay % 60, 1 << e);
    else
        swprintf(text, 64, L"%02d:%02d:%02d x1/%d", inDay / 3600, inDay / 60 % 60, inDay % 60, 1 << -e);
    return text;
}
