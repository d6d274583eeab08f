#pragma once
// Saves what a window shows as a PNG file (through GDI+).

#include <windows.h>

#include <string>

bool SaveWindowPng(HWND window, const std::wstring& path);
