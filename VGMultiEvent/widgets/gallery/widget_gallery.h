#pragma once
// A window of ours with one of each widget, laid out as the control's panel
// lays them out (the panel at the right, the frame and a view's caption at
// the left). The tests read its pixels; the demo saves it as a picture.

#include "bitmap_slider.h"
#include "cust_button.h"
#include "static_text.h"
#include "x_static.h"

class WidgetGallery : public CWnd {
public:
    static constexpr int kPanelLeft = 200;  // P, the panel's left edge
    static constexpr COLORREF kBackground = RGB(16, 20, 26);

    WidgetGallery();
    ~WidgetGallery() override;

    // Paints every widget in the order they lie on each other.
    void PaintAll();
    // The client area as a 24-bit .bmp file.
    bool SaveScreenshot(const wchar_t* path);

    CxStatic panel, time, caption, leftFrame, topFrame, rightFrame, bottomFrame;
    CBitmapSlider volume, zoom;
    CCustButton play, stop, snapshot, zoomIn, zoomOut, volumeUp, volumeDown, faster, slower;
    CStaticText zoomLabel;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()
};
