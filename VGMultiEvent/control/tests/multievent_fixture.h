#pragma once
// The built VGMultiEvent.ocx loaded into the test process and registered;
// its controls made through COM as a host makes them, and put in place in
// Wine's ATL control container (atl.dll, loaded at run time) inside one
// host window of the test program, so that the control's window and its
// main dialog exist as they do on a page.

#include "VGMultiEvent_h.h"

#include "control_test_support.h"
#include "process_threads.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <ole2.h>
#include <oleauto.h>

#include <chrono>
#include <functional>
#include <string>

inline std::wstring OcxPath() {
    return WindowsPath(VGMULTIEVENT_OCX);
}

// Runs the message loop of this thread for ms milliseconds.
inline void PumpFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    }
}

// Runs the message loop until done() or ms milliseconds; done()'s last answer.
inline bool PumpUntil(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        PumpFor(10);
    }
    return true;
}

// A control in place: the container's window and the container itself.
struct Placed {
    HWND window = nullptr;
    IUnknown* container = nullptr;
};

class MultiEventFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        // As COM and regsvr32 load it: libvlc2.dll is found beside it.
        module_ = LoadLibraryExW(OcxPath().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_NE(module_, nullptr);
        auto registerServer = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
            reinterpret_cast<void*>(GetProcAddress(module_, "DllRegisterServer")));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
    }
    void TearDown() override { OleUninitialize(); }

    // A new control, as a host makes one from the registered class.
    IDispatch* NewControl() {
        IDispatch* control = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_VGMultiEvent, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(&control)),
                  S_OK);
        return control;
    }

    // Hands the control to the ATL container in a new child of the host
    // window; the container activates it in place.
    Placed Place(IDispatch* control);
    // Closes the control and takes its container down.
    void Remove(IDispatch* control, Placed& placed);

    // The control's window and its only child, the main dialog.
    static HWND ControlWindow(IDispatch* control);
    static HWND DialogWindow(IDispatch* control) { return GetWindow(ControlWindow(control), GW_CHILD); }

    HMODULE module_ = nullptr;
};
