#pragma once
// The built VGResource.ocx loaded into the test process, registered, and
// its controls created through COM as a host creates them.

#include "VGResource_h.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <shlobj.h>

#include <filesystem>
#include <string>
#include <vector>

// The module's path as Windows sees it (the build folder through drive Z:).
inline std::wstring OcxPath() {
    std::string unixPath = VGRESOURCE_OCX;
    std::wstring path = L"Z:";
    for (char c : unixPath)
        path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return path;
}

// The user's settings folder, as the control's LoadSettings makes it.
inline std::filesystem::path SettingsFolder() {
    wchar_t appData[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
    return std::filesystem::path(appData) / L"VeltSurveillance";
}

inline std::filesystem::path OpenGlMarker() {
    return SettingsFolder() / L"opengl";
}

inline void RemoveMarker() {
    std::error_code ignored;
    std::filesystem::remove_all(OpenGlMarker(), ignored);
}

// Runs a program of the Wine prefix and answers its exit code (or -1).
inline int RunProgram(const std::wstring& commandLine, DWORD timeoutMs = 60000) {
    std::wstring line = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

class ControlFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        module_ = LoadLibraryW(OcxPath().c_str());
        ASSERT_NE(module_, nullptr);
        auto registerServer = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
            reinterpret_cast<void*>(GetProcAddress(module_, "DllRegisterServer")));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
    }
    void TearDown() override {
        CoUninitialize();
    }

    // A new control, as a host makes one from the registered class.
    IDispatch* NewControl() {
        IDispatch* control = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_VGResource, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(&control)),
                  S_OK);
        return control;
    }

    HMODULE module_ = nullptr;
};

// One call through IDispatch::Invoke with the arguments in call order.
inline HRESULT Call(IDispatch* control, DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* result = nullptr) {
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &put;
        params.cNamedArgs = 1;
    }
    UINT argError = 0;
    return control->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, &argError);
}

inline VARIANT Long(long value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

inline VARIANT Double(double value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}

inline VARIANT UShort(unsigned short value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_UI2;
    v.uiVal = value;
    return v;
}

// The caller frees it with VariantClear (or leaves it to the call).
inline VARIANT Text(const wchar_t* value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(value);
    return v;
}
