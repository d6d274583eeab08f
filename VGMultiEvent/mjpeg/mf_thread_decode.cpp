#include "mjpeg/mf_thread.h"

#include "mjpeg/mjpeg_player.h"
#include "mjpeg_stream.h"

#include <objidl.h>
#include <gdiplus.h>

using namespace Gdiplus::DllExports;

namespace {

// GDI+ may read a picture's bytes lazily, long after loading. The copy is
// decoded into memory of its own, so the picture memory can take the next
// part while this picture is still drawn.
Gdiplus::GpImage* OwnedCopy(Gdiplus::GpImage* loaded) {
    UINT width = 0;
    UINT height = 0;
    if (GdipGetImageWidth(loaded, &width) != Gdiplus::Ok || GdipGetImageHeight(loaded, &height) != Gdiplus::Ok ||
        width == 0 || height == 0)
        return nullptr;
    Gdiplus::GpBitmap* copy = nullptr;
    if (GdipCreateBitmapFromScan0(static_cast<INT>(width), static_cast<INT>(height), 0, PixelFormat24bppRGB, nullptr,
                                  &copy) != Gdiplus::Ok)
        return nullptr;
    Gdiplus::GpGraphics* graphics = nullptr;
    bool drawn = false;
    if (GdipGetImageGraphicsContext(copy, &graphics) == Gdiplus::Ok) {
        drawn = GdipDrawImageRectI(graphics, loaded, 0, 0, static_cast<INT>(width), static_cast<INT>(height)) ==
                Gdiplus::Ok;
        GdipDeleteGraphics(graphics);
    }
    if (!drawn) {
        GdipDisposeImage(copy);
        return nullptr;
    }
    return copy;
}

}  // namespace

BOOL CMFThread::DecodeFrame() {
    if (!m_hFrameMem)
        return 0;
    char* memory = static_cast<char*>(GlobalLock(m_hFrameMem));
    if (!memory)
        return 0;
    if (!m_pStream) {
        GlobalUnlock(m_hFrameMem);
        return 0;
    }
    char partType[MjpegStream::kPartTypeOutSize];
    uint32_t length = 0;
    // A part that cannot be read or copied leaves the last picture shown.
    if (m_pStream->ReadFrame(partType, &length) != kMjpegOk ||
        m_pStream->CopyFrame(static_cast<uint32_t>(kFrameMemoryBytes), memory) != kMjpegOk) {
        GlobalUnlock(m_hFrameMem);
        return 1;
    }
    GlobalUnlock(m_hFrameMem);

    IStream* stream = nullptr;
    if (CreateStreamOnHGlobal(m_hFrameMem, FALSE, &stream) != S_OK)
        return 0;
    // A part that is not a picture replaces the last one and draws nothing.
    Gdiplus::GpImage* loaded = nullptr;
    Gdiplus::GpImage* picture = nullptr;
    if (GdipLoadImageFromStream(stream, &loaded) == Gdiplus::Ok) {
        picture = OwnedCopy(loaded);
        GdipDisposeImage(loaded);
    }
    stream->Release();
    m_pPlayer->ReplacePicture(picture);
    return 1;
}
