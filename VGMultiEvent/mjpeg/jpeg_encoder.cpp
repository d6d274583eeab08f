/*
 * Finds GDI+'s JPEG encoder: it asks for the size of the encoder list, reads the list into one
 * block and matches the MIME type.
 */
#include "mjpeg/mjpeg_player.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cwchar>
#include <vector>

using namespace Gdiplus::DllExports;

int GetJpegEncoderClsid(CLSID* clsid) {
    UINT count = 0;
    UINT bytes = 0;
    if (GdipGetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0)
        return -1;
    // The block is kept until the search ends, because the records' strings are read from it.
    std::vector<BYTE> block(bytes);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(block.data());
    if (GdipGetImageEncoders(count, bytes, encoders) != Gdiplus::Ok)
        return -1;
    // The first match wins.
    for (UINT index = 0; index < count; ++index) {
        if (encoders[index].MimeType && std::wcscmp(encoders[index].MimeType, L"image/jpeg") == 0) {
            *clsid = encoders[index].Clsid;
            return static_cast<int>(index);
        }
    }
    return -1;
}
