/*
 * Tests CLogThread. Log queues formatted lines from any thread under m_hMutex, and the object's
 * own thread flushes them to the file, each stamped with local time, within about a second and
 * again at Destroy. The fixture gives every test a fresh scratch folder with a log path inside it.
 * Several tests take m_hMutex themselves to inspect m_pHead or to call Flush directly, so Flush is
 * meant to run with that mutex held.
 */
#include "player/log_thread.h"
#include "scratch_settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Uses the same fixed-width layout as the stamp captured by kStampedLine, so plain string
// comparison orders the times.
std::string LocalTimeText() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[32];
    snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond);
    return text;
}

class CLogThreadTest : public ::testing::Test {
protected:
    ScratchSettings scratch;
    fs::path logFile = scratch.settingsFolder() / L"test.log";

    void SetUp() override { fs::create_directories(scratch.settingsFolder()); }
};

}  // namespace

TEST_F(CLogThreadTest, WritesTimeStampedLinesWithMicrosoftFormatRules) {
    CLogThread log;
    ASSERT_TRUE(log.Start(logFile.c_str()));
    std::string before = LocalTimeText();
    EXPECT_TRUE(log.Log(L"[CTest] %s=%d %S.", L"wide", 42, "ansi"));
    EXPECT_TRUE(log.Log(L"plain"));
    std::string after = LocalTimeText();
    log.Destroy();

    auto lines = ScratchSettings::readLines(logFile);
    ASSERT_EQ(2u, lines.size());
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, ScratchSettings::kStampedLine)) << lines[0];
    // The logged stamp must fall between the two readings taken around the Log calls; one-second
    // resolution can make all three equal.
    EXPECT_LE(before, match[1].str());
    EXPECT_GE(after, match[1].str());
    EXPECT_EQ("[CTest] wide=42 ansi.", match[2].str());
    // In the wide format, %S takes a narrow string under Microsoft's printf rules, which is why
    // "ansi" comes out as text.
    EXPECT_EQ(std::vector<std::string>({"[CTest] wide=42 ansi.", "plain"}), ScratchSettings::logMessages(logFile));
}

TEST_F(CLogThreadTest, RefusesEmptyFormatsEmptyPathsAndLinesAfterDestroy) {
    CLogThread unstarted;
    EXPECT_FALSE(unstarted.Start(L""));
    EXPECT_FALSE(unstarted.Start(nullptr));
    EXPECT_EQ(nullptr, unstarted.m_hThread);

    CLogThread log;
    ASSERT_TRUE(log.Start(logFile.c_str()));
    // Empty and null formats are refused before anything is queued, so the head stays null.
    EXPECT_FALSE(log.Log(L""));
    EXPECT_FALSE(log.Log(nullptr));
    EXPECT_EQ(nullptr, log.m_pHead);
    EXPECT_TRUE(log.Log(L"last"));
    log.Destroy();
    // After Destroy, Log refuses new lines, and a second Destroy does nothing further.
    EXPECT_FALSE(log.Log(L"too late"));
    log.Destroy();
    EXPECT_EQ(std::vector<std::string>({"last"}), ScratchSettings::logMessages(logFile));
}

TEST_F(CLogThreadTest, MutexLeftBehindByAnEndedThreadDoesNotSilenceTheLog) {
    CLogThread log;
    ASSERT_TRUE(log.Start(logFile.c_str()));
    // The helper thread ends while owning the mutex, which leaves it abandoned. Log still has to
    // succeed, so it counts an abandoned wait as holding the mutex.
    std::thread([&log] { WaitForSingleObject(log.m_hMutex, INFINITE); }).join();
    EXPECT_TRUE(log.Log(L"still logging"));
    log.Destroy();
    EXPECT_EQ(std::vector<std::string>({"still logging"}), ScratchSettings::logMessages(logFile));
}

TEST_F(CLogThreadTest, LongMessageIsCutToOneLineOf1023Characters) {
    CLogThread log;
    ASSERT_TRUE(log.Start(logFile.c_str()));
    std::wstring longText(5000, L'x');
    EXPECT_TRUE(log.Log(L"%s", longText.c_str()));
    EXPECT_TRUE(log.Log(L"after"));
    log.Destroy();
    auto lines = ScratchSettings::readLines(logFile);
    ASSERT_EQ(2u, lines.size());
    // The first 21 characters are the stamp prefix, which leaves 1002 of the 1023 characters for
    // the message; the rest of the 5000 is dropped and the following line stays separate.
    EXPECT_EQ(1023u, lines[0].size());
    EXPECT_EQ(std::string(1023 - 21, 'x'), lines[0].substr(21));
}

TEST_F(CLogThreadTest, LinesFromManyThreadsStayWholeAndInOrderPerThread) {
    CLogThread log;
    ASSERT_TRUE(log.Start(logFile.c_str()));
    const int kThreads = 4, kLinesEach = 300;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&log, t] {
            for (int i = 0; i < kLinesEach; ++i)
                EXPECT_TRUE(log.Log(L"[Writer%d] line %d of this writer", t, i));
        });
    for (auto& writer : writers)
        writer.join();
    log.Destroy();

    // For each writer, next holds the line number expected next, so any lost, repeated or
    // reordered line fails the comparison.
    std::vector<int> next(kThreads, 0);
    const std::regex message(R"(\[Writer(\d)\] line (\d+) of this writer)");
    for (const std::string& text : ScratchSettings::logMessages(logFile)) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(text, match, message)) << text;
        int writer = std::stoi(match[1].str());
        EXPECT_EQ(next[writer], std::stoi(match[2].str()));
        ++next[writer];
    }
    EXPECT_EQ(std::vector<int>(kThreads, kLinesEach), next);
}

TEST_F(CLogThreadTest, FloodFromEightThreadsLosesNoLineWhileTheFileIsWritable) {
    CLogThread log;
    ASSERT_TRUE(log.Start(logFile.c_str()));
    // Twice the queue's bound in all, so that the writers fill it and a full
    // queue is written out at least once.
    const int kThreads = 8, kLinesEach = kMaxQueuedLogLines / 4;
    std::vector<int> refused(kThreads, 0);
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&log, &refused, t] {
            for (int i = 0; i < kLinesEach; ++i)
                refused[t] += log.Log(L"[Flood%d] %d", t, i) ? 0 : 1;
        });
    for (auto& writer : writers)
        writer.join();
    log.Destroy();

    EXPECT_EQ(std::vector<int>(kThreads, 0), refused);
    std::vector<int> next(kThreads, 0);
    for (const std::string& text : ScratchSettings::logMessages(logFile)) {
        int writer = -1, line = -1;
        ASSERT_EQ(2, sscanf(text.c_str(), "[Flood%d] %d", &writer, &line)) << text;
        ASSERT_EQ(next[writer], line) << "writer " << writer;
        ++next[writer];
    }
    EXPECT_EQ(std::vector<int>(kThreads, kLinesEach), next);
}

TEST_F(CLogThreadTest, ThreadWritesQueuedLinesWithinAboutASecond) {
    CLogThread log;
    ASSERT_TRUE(log.Start(logFile.c_str()));
    ASSERT_TRUE(log.Log(L"written by the thread"));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (!fs::exists(logFile) && std::chrono::steady_clock::now() < deadline)
        Sleep(50);
    // The file appears when the flush opens it; the flush holds the mutex
    // until the file is closed again.
    WaitForSingleObject(log.m_hMutex, INFINITE);
    // Once the flush has run and released the mutex, the queue is empty.
    EXPECT_EQ(nullptr, log.m_pHead);
    ReleaseMutex(log.m_hMutex);
    EXPECT_EQ(std::vector<std::string>({"written by the thread"}), ScratchSettings::logMessages(logFile));
}

TEST_F(CLogThreadTest, LinesWaitWhileTheFileCannotBeOpened) {
    fs::path missingFolder = scratch.settingsFolder() / L"not yet";
    fs::path file = missingFolder / L"late.log";
    CLogThread log;
    ASSERT_TRUE(log.Start(file.c_str()));
    EXPECT_TRUE(log.Log(L"first"));
    EXPECT_TRUE(log.Log(L"second"));
    WaitForSingleObject(log.m_hMutex, INFINITE);
    // With the folder missing, Flush fails and keeps both lines queued.
    EXPECT_FALSE(log.Flush());
    EXPECT_NE(nullptr, log.m_pHead);
    ReleaseMutex(log.m_hMutex);

    fs::create_directories(missingFolder);
    EXPECT_TRUE(log.Log(L"third"));
    WaitForSingleObject(log.m_hMutex, INFINITE);
    // Once the folder exists, the kept lines are written before the new one, in their original
    // order.
    EXPECT_TRUE(log.Flush());
    ReleaseMutex(log.m_hMutex);
    log.Destroy();
    EXPECT_EQ(std::vector<std::string>({"first", "second", "third"}), ScratchSettings::logMessages(file));
}

TEST_F(CLogThreadTest, QueueIsBoundedWhileTheFileCannotBeOpened) {
    CLogThread log;  // not started: nothing flushes until Destroy
    for (int i = 0; i < kMaxQueuedLogLines; ++i)
        ASSERT_TRUE(log.Log(L"line %d", i));
    // Exactly kMaxQueuedLogLines lines fit; the next one is refused and not queued.
    EXPECT_FALSE(log.Log(L"one too many"));

    // The path is set only now, so Destroy's last flush writes the whole kept queue to the scratch
    // file.
    wcscpy(log.m_szPath, logFile.c_str());
    log.Destroy();
    auto messages = ScratchSettings::logMessages(logFile);
    ASSERT_EQ(static_cast<size_t>(kMaxQueuedLogLines), messages.size());
    EXPECT_EQ("line 0", messages.front());
    EXPECT_EQ("line " + std::to_string(kMaxQueuedLogLines - 1), messages.back());
}

TEST(CLogThreadPathTest, LogReachesAFolderNamedOutsideTheAnsiCodePage) {
    // The folder name lies outside the ANSI code page, so the path has to stay wide all the way to
    // the file open.
    ScratchSettings scratch(L"\u041f\u0440\u043e\u0444\u0438\u043b\u044c-\u65e5\u672c");
    fs::create_directories(scratch.settingsFolder());
    fs::path file = scratch.settingsFolder() / L"wide.log";
    CLogThread log;
    ASSERT_TRUE(log.Start(file.c_str()));
    EXPECT_TRUE(log.Log(L"reached"));
    log.Destroy();
    EXPECT_EQ(std::vector<std::string>({"reached"}), ScratchSettings::logMessages(file));
}
