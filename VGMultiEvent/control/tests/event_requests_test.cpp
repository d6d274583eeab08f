// What a page's event records make the control fetch from the stand-in
// web server: an accepted record is played (the server sees its request);
// a refused one (port out of range, an address with more than a host in it,
// a line break or NUL in a text) makes no connection at all. And a control
// that played leaves no thread behind once the host lets it go.

#include "multievent_fixture.h"
#include "test_server.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr DISPID kSetCurrentEventInfo = 2, kPlay = 6, kStop = 7;

void ClearRequests() {
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(test_server::RequestFolder(), error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        std::filesystem::remove(it->path(), error);
}

class MultiEventRequests : public MultiEventFixture {
protected:
    void SetUp() override {
        MultiEventFixture::SetUp();
        ClearRequests();
    }
};

// A BSTR that may hold NULs.
VARIANT TextOf(const std::wstring& text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return v;
}

struct Record {
    std::wstring cameraName = L"Door";
    std::wstring ip = L"127.0.0.1";
    long long port = -1;  // -1: the server's
    std::wstring cookie = L"s3cret";
    std::wstring eventName = L"Motion";
};

// An MPEG-4 event of five seconds for view 0, as a page hands it over.
HRESULT SetCurrentEvent(IDispatch* control, const Record& r) {
    VARIANT port;
    VariantInit(&port);
    port.vt = VT_UI4;
    port.ulVal = static_cast<ULONG>(r.port < 0 ? test_server::Port() : r.port);
    std::vector<VARIANT> args = {
        Long(0), TextOf(r.cameraName), TextOf(r.ip), port,     TextOf(r.cookie), Long(20), TextOf(r.eventName),
        Long(0), Long(1000),           Long(1005),   Long(50), Long(0),          Long(1),  Long(0)};
    const HRESULT hr = Call(control, kSetCurrentEventInfo, DISPATCH_METHOD, args);
    for (VARIANT& v : args)
        VariantClear(&v);
    return hr;
}

// The page's way: Play asks for events, they are handed over, Play again.
void PlayRecord(IDispatch* control, const Record& record) {
    EXPECT_EQ(Call(control, kPlay, DISPATCH_METHOD, {}), S_OK);
    EXPECT_EQ(SetCurrentEvent(control, record), S_OK);
    EXPECT_EQ(Call(control, kPlay, DISPATCH_METHOD, {}), S_OK);
}

}  // namespace

TEST_F(MultiEventRequests, AcceptedRecordsReachTheServerAndRefusedOnesConnectNowhere) {
    const long long serverPort = test_server::Port();
    ASSERT_GT(serverPort, 0) << "run beside the stand-in web server";
    struct Case {
        const char* what;
        Record record;
        bool connects;
    };
    const Case cases[] = {
        {"a plain record", {}, true},
        {"a host name", {.ip = L"localhost"}, true},
        {"port 0", {.port = 0}, false},
        {"port 70000", {.port = 70000}, false},
        {"the server's port plus 65536 (would wrap onto it)", {.port = serverPort + 0x10000}, false},
        {"an address with a path", {.ip = L"127.0.0.1/x"}, false},
        {"an address with credentials", {.ip = L"user@127.0.0.1"}, false},
        {"an empty address", {.ip = L""}, false},
        {"CR LF in the camera name", {.cameraName = L"Door\r\nX-Evil: 1"}, false},
        {"LF in the cookie", {.cookie = L"s3cret\nX-Evil: 1"}, false},
        {"CR in the event name", {.eventName = L"Motion\r"}, false},
        {"NUL in the cookie", {.cookie = std::wstring(L"s3cret\0tail", 11)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRequests();
        OwnedControl control = NewControl();
        ASSERT_NE(control, nullptr);
        Placed placed = Place(control);
        PlayRecord(control, c.record);
        if (c.connects)
            EXPECT_TRUE(PumpUntil([] { return test_server::RecordedCount() > 0; }, 10000));
        else
            PumpFor(1500);
        EXPECT_EQ(test_server::RecordedCount() > 0, c.connects);
        EXPECT_EQ(Call(control, kStop, DISPATCH_METHOD, {}), S_OK);
        Remove(control, placed);
    }
}

TEST_F(MultiEventRequests, AControlThatPlayedLeavesNoThreadBehind) {
    auto playOnce = [&] {
        OwnedControl control = NewControl();
        ASSERT_NE(control, nullptr);
        Placed placed = Place(control);
        PlayRecord(control, Record{});
        EXPECT_TRUE(PumpUntil([] { return test_server::RecordedCount() > 0; }, 10000));
        PumpFor(500);
        Remove(control, placed);
    };
    // The first control loads what stays loaded (libvlc2.dll, WinINet).
    playOnce();
    PumpFor(500);
    const int before = ThreadCount();
    ClearRequests();
    playOnce();
    EXPECT_TRUE(PumpUntil([&] { return ThreadCount() <= before; }, 10000))
        << "threads before " << before << ", now " << ThreadCount();
}
