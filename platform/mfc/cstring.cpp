/*
 * CString's members keep the text in a std::wstring. Null pointers become empty text. Format sizes
 * its buffer with a counting pass before printing.
 */
#include "mfc/cstring.h"

#include <cstdio>
#include <vector>

CString::CString(const wchar_t* text) : m_text(text ? text : L"") {}

CString::CString(const wchar_t* text, int length)
    : m_text(text && length > 0 ? std::wstring(text, static_cast<size_t>(length)) : std::wstring()) {}

CString::CString(const char* ansiText) {
    if (!ansiText || !*ansiText)
        return;
    // With a length of -1 the count includes the terminator, so 0 means failure and 1 means the
    // text is only the terminator.
    int needed = MultiByteToWideChar(CP_ACP, 0, ansiText, -1, nullptr, 0);
    if (needed <= 1)
        return;
    m_text.resize(static_cast<size_t>(needed));
    MultiByteToWideChar(CP_ACP, 0, ansiText, -1, m_text.data(), needed);
    // The conversion wrote the terminator into the last slot, which is then dropped: "ab" needs 3
    // and ends with length 2.
    m_text.resize(static_cast<size_t>(needed - 1));
}

CString& CString::operator=(const wchar_t* text) {
    m_text = text ? text : L"";
    return *this;
}

CString& CString::operator+=(const CString& other) {
    m_text += other.m_text;
    return *this;
}

CString& CString::operator+=(const wchar_t* text) {
    if (text)
        m_text += text;
    return *this;
}

CString& CString::operator+=(wchar_t ch) {
    m_text += ch;
    return *this;
}

void CString::Format(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const wchar_t* format, va_list args) {
    m_text.clear();
    if (!format)
        return;
    // The underscored functions are the runtime's own, with Microsoft's
    // meaning of "%s" and "%S" in wide formats.
    va_list counting;
    // Counting consumes a va_list, so it runs on a copy and args is still whole for the printing
    // pass.
    va_copy(counting, args);
    int length = _vscwprintf(format, counting);
    va_end(counting);
    if (length <= 0)
        return;
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
    _vsnwprintf(buffer.data(), buffer.size(), format, args);
    buffer.back() = L'\0';
    m_text.assign(buffer.data(), static_cast<size_t>(length));
}

// The buffer only grows; zero or a negative request returns the current data unchanged.
wchar_t* CString::GetBuffer(int minLength) {
    size_t wanted = minLength > 0 ? static_cast<size_t>(minLength) : 0;
    if (m_text.size() < wanted)
        m_text.resize(wanted);
    return m_text.data();
}

// A negative length cuts at the first NUL within the current size. A given length only shrinks the
// text, and a length past the size is ignored.
void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0)
        m_text.resize(wcsnlen(m_text.c_str(), m_text.size()));
    else if (static_cast<size_t>(newLength) <= m_text.size())
        m_text.resize(static_cast<size_t>(newLength));
}

CString operator+(const CString& a, const CString& b) {
    CString result(a);
    result += b;
    return result;
}

CString operator+(const CString& a, const wchar_t* b) {
    CString result(a);
    result += b;
    return result;
}

CString operator+(const wchar_t* a, const CString& b) {
    CString result(a);
    result += b;
    return result;
}
