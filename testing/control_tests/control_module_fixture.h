#pragma once
// A control module of the build loaded into the test process and registered,
// and its controls made through COM from the registered class, as a host
// makes them. Each control's fixture names its module and class.

#include "control_test_support.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <ole2.h>

#include <string>
#include <utility>

// A control that a test made: released when it goes out of scope, also when
// an assertion ends the test early, so a test never releases it itself. It
// stands for the control's IDispatch.
class OwnedControl {
public:
    explicit OwnedControl(IDispatch* control) : control_(control) {}
    ~OwnedControl() {
        if (control_)
            control_->Release();
    }
    OwnedControl(const OwnedControl&) = delete;
    OwnedControl& operator=(const OwnedControl&) = delete;

    operator IDispatch*() const { return control_; }
    IDispatch* operator->() const { return control_; }

private:
    IDispatch* control_;
};

class ControlModuleFixture : public ::testing::Test {
protected:
    // ocx: the module as Windows sees it; clsid: the class of its control.
    ControlModuleFixture(std::wstring ocx, const CLSID& clsid) : ocx_(std::move(ocx)), clsid_(clsid) {}

    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        // As COM and regsvr32 load it: libvlc2.dll is found beside it.
        module_ = LoadLibraryExW(ocx_.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_NE(module_, nullptr);
        auto registerServer = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
            reinterpret_cast<void*>(GetProcAddress(module_, "DllRegisterServer")));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
    }
    void TearDown() override { OleUninitialize(); }

    // A new control, as a host makes one from the registered class.
    OwnedControl NewControl() {
        IDispatch* control = nullptr;
        EXPECT_EQ(
            CoCreateInstance(clsid_, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&control)),
            S_OK);
        return OwnedControl(control);
    }

    HMODULE module_ = nullptr;

private:
    std::wstring ocx_;
    const CLSID& clsid_;
};
