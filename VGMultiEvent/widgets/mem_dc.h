#pragma once
// CMemDC: draws off-screen and copies the result to the real context in one
// step when it goes, so that a control repaints without flicker. It takes
// the real context's mapping mode and extents, so the caller draws in the
// same logical coordinates as it would on the real context.

#include "mfc/bitmap.h"
#include "mfc/dc.h"

class CMemDC : public CDC {
public:
    // rect: the area drawn (logical units of dc), or the clip box when null.
    // copyFirst: start from what the real context shows there, else from
    // its background colour.
    CMemDC(CDC* dc, const RECT* rect = nullptr, BOOL copyFirst = FALSE);
    ~CMemDC() override;

private:
    CBitmap m_bmpOffscreen;
    CBitmap* m_pPrevBitmap = nullptr;
    CDC* m_pTargetDC;
    CRect m_rcArea;
    BOOL m_bOffscreen;
};
