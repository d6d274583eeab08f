#include "event_view.h"

#include <cmath>

namespace {

// Beyond this the rate would not fit an int; no button comes near it.
constexpr int kMaxExponent = 30;

}  // namespace

int ScaleRate(int rate, int k) {
    if (rate == 0)
        rate = 1;
    const double magnitude = std::log2(std::fabs(static_cast<double>(rate)));
    const double exponent = (rate > 0 ? magnitude : -magnitude) + k;
    int e = static_cast<int>(std::trunc(exponent));
    e = e > kMaxExponent ? kMaxExponent : e < -kMaxExponent ? -kMaxExponent : e;
    return e >= 0 ? 1 << e : -(1 << -e);
}
