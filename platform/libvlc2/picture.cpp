/*
 * Decodes JPEG bytes held in memory into a GDI bitmap and keeps the original bytes for snapshots.
 * It then stretches a chosen rectangle of that bitmap over a window's client area. Decode is the
 * only way to make a picture, and each picture owns its bitmap, which its destructor frees.
 */
#include "picture.h"

#include <objidl.h>  // before GDI+, which needs it under WIN32_LEAN_AND_MEAN
#include <gdiplus.h>
#include <shlwapi.h>

#include <algorithm>

std::unique_ptr<Picture> Picture::Decode(std::string jpeg) {
    IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(jpeg.data()), static_cast<UINT>(jpeg.size()));
    if (!stream)
        return nullptr;
    std::unique_ptr<Picture> picture(new Picture);
    {
        // The inner scope destroys the GDI+ bitmap before the stream it reads from is released.
        Gdiplus::Bitmap decoded(stream);
        if (decoded.GetLastStatus() == Gdiplus::Ok &&
            decoded.GetHBITMAP(Gdiplus::Color(0, 0, 0), &picture->m_bitmap) == Gdiplus::Ok) {
            picture->m_width = static_cast<int>(decoded.GetWidth());
            picture->m_height = static_cast<int>(decoded.GetHeight());
        }
    }
    stream->Release();
    // A zero size can remain even after GetHBITMAP succeeded; returning null then still frees that
    // bitmap through the picture's destructor.
    if (!picture->m_bitmap || picture->m_width <= 0 || picture->m_height <= 0)
        return nullptr;
    picture->m_jpeg = std::move(jpeg);
    return picture;
}

Picture::~Picture() {
    if (m_bitmap)
        DeleteObject(m_bitmap);
}

bool Picture::Paint(HWND window, RECT source) const {
    // Clamping keeps the rectangle inside the picture: for 640x480, {-10, 0, 700, 240} becomes {0,
    // 0, 640, 240}, the upper half. A rectangle left with no area, such as {0, 0, 0, 0} or a
    // flipped one, falls back to the whole picture.
    source.left = std::clamp<LONG>(source.left, 0, m_width);
    source.right = std::clamp<LONG>(source.right, 0, m_width);
    source.top = std::clamp<LONG>(source.top, 0, m_height);
    source.bottom = std::clamp<LONG>(source.bottom, 0, m_height);
    if (source.right <= source.left || source.bottom <= source.top)
        source = RECT{0, 0, m_width, m_height};
    RECT client;
    if (!window || !GetClientRect(window, &client))
        return false;
    HDC target = GetDC(window);
    if (!target)
        return false;
    HDC memory = CreateCompatibleDC(target);
    HGDIOBJ previous = SelectObject(memory, m_bitmap);
    // COLORONCOLOR drops rows and columns when shrinking instead of blending them.
    SetStretchBltMode(target, COLORONCOLOR);
    // The source is stretched over the whole client area, so the picture's aspect ratio is not
    // kept.
    const BOOL painted = StretchBlt(target, 0, 0, client.right, client.bottom, memory, source.left, source.top,
                                    source.right - source.left, source.bottom - source.top, SRCCOPY);
    // The previous bitmap is selected back before the DC is deleted so that the picture's bitmap
    // is not left selected.
    SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(window, target);
    return painted != 0;
}
