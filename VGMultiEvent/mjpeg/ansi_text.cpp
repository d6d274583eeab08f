/*
 * Converts wide text to the ANSI code page: one call sizes the result and a second fills it.
 */
#include "mjpeg/ansi_text.h"

#include <windows.h>

std::string AnsiText(const CString& text) {
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(bytes > 0 ? bytes : 1), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_ACP, 0, text, -1, ansi.data(), bytes, nullptr, nullptr);
    // Trims the written terminator, and a failed conversion gives empty text.
    ansi.resize(std::char_traits<char>::length(ansi.c_str()));
    return ansi;
}
