#include "mjpeg/mf_thread.h"

#include "mjpeg/mjpeg_player.h"
#include "mjpeg_stream.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cstddef>
#include <cstring>

using namespace Gdiplus::DllExports;

namespace {

// Whether the bitmap holds pictures of this size (in 24-bit pixels, as the
// copies are made).
bool HasSize(Gdiplus::GpImage* bitmap, UINT width, UINT height) {
    UINT hasWidth = 0;
    UINT hasHeight = 0;
    return bitmap && GdipGetImageWidth(bitmap, &hasWidth) == Gdiplus::Ok &&
           GdipGetImageHeight(bitmap, &hasHeight) == Gdiplus::Ok && hasWidth == width && hasHeight == height;
}

// GDI+ may read a picture's bytes lazily, long after loading. The decoded
// pixels are copied once into a bitmap of their own, so the picture memory
// can take the next part while this picture is still drawn. The copy goes
// into `reusable` when it has the picture's size (a megabyte that need not
// be mapped and faulted in again for every picture), else into a new
// bitmap. Answers the bitmap that holds the copy, or null.
Gdiplus::GpImage* OwnedCopy(Gdiplus::GpImage* loaded, Gdiplus::GpImage* reusable) {
    Gdiplus::ImageType type = Gdiplus::ImageTypeUnknown;
    UINT width = 0;
    UINT height = 0;
    if (GdipGetImageType(loaded, &type) != Gdiplus::Ok || type != Gdiplus::ImageTypeBitmap ||
        GdipGetImageWidth(loaded, &width) != Gdiplus::Ok || GdipGetImageHeight(loaded, &height) != Gdiplus::Ok ||
        width == 0 || height == 0)
        return nullptr;
    const Gdiplus::GpRect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    Gdiplus::BitmapData decoded{};
    if (GdipBitmapLockBits(static_cast<Gdiplus::GpBitmap*>(loaded), &all, Gdiplus::ImageLockModeRead,
                           PixelFormat24bppRGB, &decoded) != Gdiplus::Ok)
        return nullptr;
    Gdiplus::GpBitmap* copy = nullptr;
    if (HasSize(reusable, width, height))
        copy = static_cast<Gdiplus::GpBitmap*>(reusable);
    else if (GdipCreateBitmapFromScan0(all.Width, all.Height, 0, PixelFormat24bppRGB, nullptr, &copy) != Gdiplus::Ok)
        copy = nullptr;
    Gdiplus::BitmapData owned{};
    bool copied = false;
    if (copy &&
        GdipBitmapLockBits(copy, &all, Gdiplus::ImageLockModeWrite, PixelFormat24bppRGB, &owned) == Gdiplus::Ok) {
        const size_t rowBytes = static_cast<size_t>(width) * 3;
        for (UINT y = 0; y < height; ++y) {
            std::memcpy(static_cast<BYTE*>(owned.Scan0) + static_cast<ptrdiff_t>(y) * owned.Stride,
                        static_cast<const BYTE*>(decoded.Scan0) + static_cast<ptrdiff_t>(y) * decoded.Stride, rowBytes);
        }
        copied = GdipBitmapUnlockBits(copy, &owned) == Gdiplus::Ok;
    }
    GdipBitmapUnlockBits(static_cast<Gdiplus::GpBitmap*>(loaded), &decoded);
    if (copied)
        return copy;
    if (copy && copy != reusable)
        GdipDisposeImage(copy);
    return nullptr;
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
        picture = OwnedCopy(loaded, m_pSpare);
        GdipDisposeImage(loaded);
    }
    stream->Release();
    if (m_pSpare && picture != m_pSpare)
        GdipDisposeImage(m_pSpare);
    // The picture shown until now is drawn no more: it takes the next copy.
    m_pSpare = m_pPlayer->ExchangePicture(picture);
    return 1;
}
