// Shows the widget gallery and saves it as a .bmp file:
//   widget_gallery.exe OUTPUT.bmp

#include "widget_gallery.h"

#include <cstdio>
#include <cwchar>
#include <cstdlib>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fwprintf(stderr, L"usage: widget_gallery OUTPUT.bmp\n");
        return 2;
    }
    WidgetGallery gallery;
    if (!gallery.m_hWnd) {
        fwprintf(stderr, L"widget_gallery: the window could not be made\n");
        return 1;
    }
    gallery.PaintAll();
    if (!gallery.SaveScreenshot(argv[1])) {
        fwprintf(stderr, L"widget_gallery: cannot write %ls\n", argv[1]);
        return 1;
    }
    return 0;
}
