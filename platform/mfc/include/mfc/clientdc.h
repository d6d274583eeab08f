#pragma once
// A window's client-area context, released in the destructor.
#include "mfc/dc.h"

class CWnd;

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

private:
    HWND m_hWnd;
};
