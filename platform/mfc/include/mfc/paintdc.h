#pragma once
// The context of a WM_PAINT: BeginPaint in the constructor, EndPaint in the
// destructor.
#include "mfc/dc.h"

class CWnd;

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps{};

private:
    HWND m_hWnd;
};
