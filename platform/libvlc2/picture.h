#pragma once
// One decoded picture of the stream, kept with its JPEG bytes, and painted
// into a window through a rectangle of the picture.

#include <windows.h>

#include <memory>
#include <string>

class Picture {
public:
    // Decodes a JPEG with GDI+; null when the bytes are not a picture.
    static std::unique_ptr<Picture> Decode(std::string jpeg);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::string& jpeg() const { return m_jpeg; }

    // Paints the source rectangle (clamped to the picture; the whole picture
    // when empty) scaled to the window's client area. False when the window
    // cannot be painted.
    bool Paint(HWND window, RECT source) const;

private:
    Picture() = default;
    std::string m_jpeg;
    HBITMAP m_bitmap = nullptr;
    int m_width = 0;
    int m_height = 0;
};
