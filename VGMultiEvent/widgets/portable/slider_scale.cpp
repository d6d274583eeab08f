/*
 * Converts between slider positions and the pixel of the thumb's centre along one axis.
 * PixelOfPosition and PositionOfPixel invert each other up to their truncations toward zero.
 */
#include "slider_scale.h"

int SliderScale::PixelOfPosition(int position) const {
    int span = rangeMax - rangeMin;
    double fraction = span != 0 ? static_cast<double>(position - rangeMin) / span : 0.0;
    // Example: range 0..100, client 100, thumb 10 and margins of 5 give a travel of 80, so
    // position 50 maps to 5 + 40 + 5 = 50.
    return marginLow + static_cast<int>(TravelLength() * fraction) + thumbExtent / 2;
}

int SliderScale::PositionOfPixel(int pixel) const {
    int travel = TravelLength();
    if (travel == 0 || rangeMax == rangeMin)
        return rangeMin;
    double along = static_cast<double>(pixel - thumbExtent / 2 - marginLow) / travel;
    // Reversing the same example, pixel 50 gives (50 - 5 - 5) / 80 = 0.5, which maps back to 50.
    return static_cast<int>(along * (rangeMax - rangeMin) + rangeMin);
}

int SliderScale::ClampPixel(int pixel) const {
    int low = marginLow + thumbExtent / 2;
    int high = clientExtent - marginHigh - thumbExtent / 2;
    if (pixel < low)
        return low;
    return pixel > high ? high : pixel;
}

int SliderScale::ClampPosition(int position) const {
    // To the maximum first, then to the minimum.
    if (position > rangeMax)
        position = rangeMax;
    return position < rangeMin ? rangeMin : position;
}
