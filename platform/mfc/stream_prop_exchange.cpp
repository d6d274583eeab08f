/*
 * Moves each long through an IStream as four little-endian bytes, ignoring names and defaults;
 * once a read or write fails, m_failed stays set and every later exchange fails too.
 */
#include "mfc/propexchange.h"

CStreamPropExchange::CStreamPropExchange(IStream* stream, bool loading) : CPropExchange(loading), m_stream(stream) {}

BOOL CStreamPropExchange::ExchangeLong(const wchar_t*, long& value, const long*) {
    unsigned char bytes[4];
    ULONG done = 0;
    if (m_loading) {
        if (m_failed || FAILED(m_stream->Read(bytes, sizeof(bytes), &done)) || done != sizeof(bytes)) {
            m_failed = true;
            return FALSE;
        }
        // E.g. the bytes 01 00 00 80 assemble to 0x80000001, which becomes a negative long.
        value =
            static_cast<long>(static_cast<unsigned long>(bytes[0]) | static_cast<unsigned long>(bytes[1]) << 8 |
                              static_cast<unsigned long>(bytes[2]) << 16 | static_cast<unsigned long>(bytes[3]) << 24);
        return TRUE;
    }
    auto bits = static_cast<unsigned long>(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    if (m_failed || FAILED(m_stream->Write(bytes, sizeof(bytes), &done)) || done != sizeof(bytes))
        m_failed = true;
    return m_failed ? FALSE : TRUE;
}
