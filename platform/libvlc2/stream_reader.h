#pragma once
// Reads an HTTP address's body with WinINet, exactly the bytes asked for.

#include <windows.h>

#include <wininet.h>

#include <string>

class StreamReader {
public:
    StreamReader() = default;
    ~StreamReader();
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

    // Connects and checks for status 200; false (with why) otherwise. Only
    // "http://" addresses are opened.
    bool Open(const std::string& address, std::string& why);
    // Fills all of buffer; false when the body ends first or reading fails.
    bool Read(void* buffer, size_t size);

private:
    HINTERNET m_session = nullptr;
    HINTERNET m_request = nullptr;
};
