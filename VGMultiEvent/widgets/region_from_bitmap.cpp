/*
 * Copies the bitmap into a 32-bit DIB section and scans each row for runs of pixels that are not
 * the transparent colour, and each run becomes a rectangle one pixel high. RegionBuilder turns
 * these rectangles into regions in batches of at most kRectsPerRegion and ORs each batch into one
 * result. Every GDI object created here except that result is freed before returning.
 */
#include "region_from_bitmap.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The tolerance only reaches upward from each channel of the transparent colour.
const int kTolerance = 16;
const size_t kRectsPerRegion = 2000;
// The rectangle buffer's capacity grows in steps of this many rectangles.
const size_t kBufferGrowth = 100;

struct ChannelRange {
    int low;
    int high;
    // A value of 250 accepts 250..255 (clamped), and a value of 0 accepts 0..16.
    explicit ChannelRange(int value) : low(value), high(std::min(value + kTolerance, 255)) {}
    bool Holds(int value) const { return value >= low && value <= high; }
};

// Rectangles collected into regions of at most kRectsPerRegion each, all
// OR-combined into one.
class RegionBuilder {
public:
    // Starting from an empty region keeps every later OR valid; the result handle passes to
    // whoever calls Finish.
    RegionBuilder() : m_result(CreateRectRgn(0, 0, 0, 0)) {}

    void Add(int x0, int x1, int y) {
        if (m_rects.size() == m_rects.capacity())
            m_rects.reserve(m_rects.size() + kBufferGrowth);
        // The run covers columns x0..x1 - 1 of row y; the right and bottom edges are exclusive.
        m_rects.push_back(RECT{x0, y, x1, y + 1});
        if (m_rects.size() == kRectsPerRegion)
            Flush();
    }

    HRGN Finish() {
        // Flushes the rectangles still held; after the last Flush the buffer is empty.
        Flush();
        return m_result;
    }

private:
    void Flush() {
        std::vector<BYTE> data(sizeof(RGNDATAHEADER) + m_rects.size() * sizeof(RECT));
        auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
        header->dwSize = sizeof(RGNDATAHEADER);
        header->iType = RDH_RECTANGLES;
        header->nCount = static_cast<DWORD>(m_rects.size());
        header->nRgnSize = static_cast<DWORD>(m_rects.size() * sizeof(RECT));
        // UnionRect with an empty rectangle gives the other one, so bounds starts empty and ends
        // as the rectangles' bounding box.
        RECT bounds{0, 0, 0, 0};
        for (const RECT& r : m_rects)
            UnionRect(&bounds, &bounds, &r);
        header->rcBound = bounds;
        std::copy(m_rects.begin(), m_rects.end(), reinterpret_cast<RECT*>(data.data() + sizeof(RGNDATAHEADER)));
        // If ExtCreateRegion fails, this batch's rectangles are left out of the result.
        if (HRGN part = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()),
                                        reinterpret_cast<const RGNDATA*>(data.data()))) {
            CombineRgn(m_result, m_result, part, RGN_OR);
            DeleteObject(part);
        }
        m_rects.clear();
    }

    HRGN m_result;
    std::vector<RECT> m_rects;
};

}  // namespace

HRGN RegionFromBitmap(HBITMAP bitmap, COLORREF transparentColor) {
    BITMAP info{};
    // GetObjectW returns 0 when it cannot describe the handle, which also yields null.
    if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info))
        return nullptr;
    HDC memory = CreateCompatibleDC(nullptr);
    if (!memory)
        return nullptr;
    HDC source = CreateCompatibleDC(memory);
    // A 32-bit copy, bottom-up as device-independent bitmaps are stored.
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = info.bmWidth;
    header.biHeight = info.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    void* bits = nullptr;
    // bits points at the section's pixel memory; when creation fails, copy stays null and so does
    // the returned region.
    HBITMAP copy = CreateDIBSection(memory, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    HRGN region = nullptr;
    if (copy && source) {
        HGDIOBJ oldCopy = SelectObject(memory, copy);
        HGDIOBJ oldSource = SelectObject(source, bitmap);
        // Equal source and destination sizes make this a plain copy that converts any source
        // format to 32 bits.
        StretchBlt(memory, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        // GdiFlush makes sure the batched copy has reached bits before they are read directly.
        GdiFlush();
        const ChannelRange red(GetRValue(transparentColor));
        const ChannelRange green(GetGValue(transparentColor));
        const ChannelRange blue(GetBValue(transparentColor));
        auto transparent = [&](const uint8_t* pixel) {  // blue, green, red, unused
            return blue.Holds(pixel[0]) && green.Holds(pixel[1]) && red.Holds(pixel[2]);
        };
        RegionBuilder builder;
        // 32-bit rows need no padding, so a row is width * 4 bytes.
        const size_t stride = static_cast<size_t>(info.bmWidth) * 4;
        for (int y = 0; y < info.bmHeight; ++y) {
            // Row y from the top is stored y rows above the last.
            const uint8_t* row = static_cast<const uint8_t*>(bits) + stride * (info.bmHeight - 1 - y);
            for (int x = 0; x < info.bmWidth;) {
                // Transparent pixels are skipped one by one; the inner loop then collects the
                // opaque run [start, x).
                if (transparent(row + x * 4)) {
                    ++x;
                    continue;
                }
                int start = x;
                while (x < info.bmWidth && !transparent(row + x * 4))
                    ++x;
                builder.Add(start, x, y);
            }
        }
        region = builder.Finish();
        // Both bitmaps are deselected before copy is deleted; the caller's bitmap is only
        // borrowed.
        SelectObject(source, oldSource);
        SelectObject(memory, oldCopy);
    }
    if (copy)
        DeleteObject(copy);
    if (source)
        DeleteDC(source);
    DeleteDC(memory);
    return region;
}
