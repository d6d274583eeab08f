#pragma once
// The texts and numbers of the dialog's shared clock: the time display's
// text, and the int rate that the views and players take for a rate exponent.

#include <string>

// The rate exponent e gives the speed 2^e; the views are built for 1/8 to 8.
constexpr int kMinRateExponent = -3;
constexpr int kMaxRateExponent = 3;

// e brought into kMinRateExponent..kMaxRateExponent.
int ClampRateExponent(int exponent);

// The rate as the views take it: 2^e for e of 0 or more (1, 2, 4, 8), and
// -(2^-e) for a negative e (-2, -4, -8 stand for 1/2, 1/4, 1/8). The
// exponent is clamped first.
int RateValue(int exponent);

// "hh:mm:ss" of the seconds within their day, then the rate: "   x4" or
// " x1/4". A negative time is unset: "--:--:--" and "\t  --".
std::wstring FormatTimeAndRate(int seconds, int rateExponent);
