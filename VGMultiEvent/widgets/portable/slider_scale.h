#pragma once
// Where a slider's thumb sits for a position, and which position a pixel
// means, along one axis. Both follow the control's own arithmetic, including
// its truncations, so that the thumb lands on the same pixels as always.

struct SliderScale {
    int rangeMin;
    int rangeMax;
    int clientExtent;  // width (height for a vertical slider) of the client area
    int thumbExtent;   // width (height) of the thumb
    int marginLow;     // track margin on the left (top)
    int marginHigh;    // track margin on the right (bottom)

    // Length the thumb's centre travels.
    int TravelLength() const { return clientExtent - marginHigh - thumbExtent - marginLow; }
    // The thumb centre's pixel for a position.
    int PixelOfPosition(int position) const;
    // The position a pixel of the thumb's centre stands for (not clamped to
    // the range). A range or a travel of width 0 gives the minimum.
    int PositionOfPixel(int pixel) const;
    // The pixel clamped to the centre's travel.
    int ClampPixel(int pixel) const;
    int ClampPosition(int position) const;
};
