/*
 * Tests StartControlLog. For each control it creates the Logs folder and, only when the debug
 * marker file exists, starts or reuses the shared log thread. That thread writes to a per-control
 * file that opens with a banner line and the module's version. ScratchSettings provides a
 * temporary settings folder with marker files, and StopDebugLog ends the thread so the file can be
 * read back. While a log thread runs, PlayerBaseCanUnloadNow is expected to report false.
 */
#include "player/file_version.h"
#include "player/log_thread.h"
#include "scratch_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The banners are compared as exact text, one per control name.
const char kMultiEventBanner[] = "=======================VGMultiEvent Initialization========================";
const char kResourceBanner[] = "=======================VGResource Initialization========================";

}  // namespace

TEST(StartControlLogTest, WithoutTheDebugMarkerNothingIsLogged) {
    ScratchSettings scratch;
    StartControlLog("VGMultiEvent");
    EXPECT_TRUE(fs::is_directory(scratch.settingsFolder() / L"Logs"));
    EXPECT_EQ(nullptr, g_pLogThread.load());
    // With no log thread running, nothing keeps the module loaded, so unloading is allowed.
    EXPECT_TRUE(PlayerBaseCanUnloadNow());
    DebugLog(L"dropped %d", 1);
    // DebugLog without a log thread drops the line, and no file appears in Logs.
    EXPECT_TRUE(fs::is_empty(scratch.settingsFolder() / L"Logs"));
}

TEST(StartControlLogTest, FirstLinesAreTheBannerAndTheVersion) {
    struct Case {
        const char* control;
        const wchar_t* file;
        const char* banner;
    };
    const Case cases[] = {
        {"VGMultiEvent", L"VeltSurv_VGMultiEvent.log", kMultiEventBanner},
        {"VGResource", L"VeltSurv_VGResource.log", kResourceBanner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        ScratchSettings scratch;
        scratch.addMarker(L"debug");
        StartControlLog(c.control);
        // The debug marker alone is enough to start the shared thread and publish it in
        // g_pLogThread.
        ASSERT_NE(nullptr, g_pLogThread.load());
        EXPECT_FALSE(PlayerBaseCanUnloadNow());
        DebugLog(L"[CTest] %s.", L"running");
        StopDebugLog();
        EXPECT_TRUE(PlayerBaseCanUnloadNow());
        EXPECT_EQ(std::vector<std::string>({c.banner, "Version: 1,0,25,0.", "[CTest] running."}),
                  ScratchSettings::logMessages(scratch.settingsFolder() / L"Logs" / c.file));
    }
}

TEST(StartControlLogTest, LaterStartReusesTheRunningLogThread) {
    ScratchSettings scratch;
    scratch.addMarker(L"debug");
    StartControlLog("VGMultiEvent");
    CLogThread* first = g_pLogThread;
    ASSERT_NE(nullptr, first);
    DWORD firstThreadId = GetThreadId(first->m_hThread);
    DebugLog(L"from the first control");

    // A second control of the module starts while the first one's threads
    // may still log: the same log thread carries on.
    StartControlLog("VGMultiEvent");
    EXPECT_EQ(first, g_pLogThread.load());
    EXPECT_EQ(firstThreadId, GetThreadId(g_pLogThread.load()->m_hThread));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(g_pLogThread.load()->m_hThread, 0));
    DebugLog(L"from either control");
    StopDebugLog();
    // Each start writes the banner and version again into the same file, so both starts show up
    // with the messages between them.
    EXPECT_EQ(std::vector<std::string>({kMultiEventBanner, "Version: 1,0,25,0.", "from the first control",
                                        kMultiEventBanner, "Version: 1,0,25,0.", "from either control"}),
              ScratchSettings::logMessages(scratch.settingsFolder() / L"Logs" / L"VeltSurv_VGMultiEvent.log"));
}

TEST(GetFileVersionStringTest, ReportsTheModulesVersionIntoGivenOrNewBuffer) {
    wchar_t buffer[kFileVersionChars];
    // Given a buffer, the function fills it and returns the same pointer. Given null, it returns a
    // new array, which this test frees with delete[] through unique_ptr.
    EXPECT_EQ(buffer, GetFileVersionString(buffer));
    EXPECT_STREQ(L"1,0,25,0", buffer);

    std::unique_ptr<wchar_t[]> allocated(GetFileVersionString(nullptr));
    ASSERT_NE(nullptr, allocated);
    EXPECT_STREQ(L"1,0,25,0", allocated.get());
}
