/*
 * Checks CString formatting, construction, concatenation and the GetBuffer and ReleaseBuffer round
 * trip.
 */
#include "mfc/cstring.h"

#include <gtest/gtest.h>

#include <string>

TEST(CStringTest, FormatFollowsMicrosoftWideRules) {
    struct Case {
        const wchar_t* expected;
        CString actual;
    };
    auto format = [](const wchar_t* fmt, auto... args) {
        CString s;
        s.Format(fmt, args...);
        return s;
    };
    // Under the wide rules %s takes a wide string and %S a narrow one, which is converted.
    const Case cases[] = {
        {L"wide", format(L"%s", L"wide")},
        {L"ansi", format(L"%S", "ansi")},
        {L"Logs\\VeltSurv_x.log", format(L"%S\\%S_x.log", "Logs", "VeltSurv")},
        {L"0042 -7 ok", format(L"%04d %d %s", 42, -7, L"ok")},
        {L"", format(L"")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(c.expected), std::wstring(c.actual));
}

TEST(CStringTest, FormatHasNoLengthLimit) {
    std::wstring longText(5000, L'x');
    CString s;
    s.Format(L"[%s]", longText.c_str());
    // 5000 characters plus two brackets make 5002, the last one at index 5001.
    EXPECT_EQ(5002, s.GetLength());
    EXPECT_EQ(L']', s.GetAt(5001));
}

TEST(CStringTest, BuildsFromNullAnsiAndParts) {
    // A null wide pointer gives an empty string, and narrow text converts to the same wide text.
    EXPECT_TRUE(CString(static_cast<const wchar_t*>(nullptr)).IsEmpty());
    EXPECT_EQ(CString(L"abc"), CString("abc"));
    EXPECT_EQ(CString(L"ab"), CString(L"abcdef", 2));

    CString s = L"a";
    s += L"b";
    s += CString(L"c");
    s += L'd';
    EXPECT_EQ(s, L"abcd");
    EXPECT_EQ(L"x" + s + L"y", L"xabcdy");
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CStringTest, BufferRoundTripTakesLengthFromTerminator) {
    CString s;
    wchar_t* buffer = s.GetBuffer(MAX_PATH);
    ASSERT_NE(0u, GetWindowsDirectoryW(buffer, MAX_PATH));
    // Without a length, ReleaseBuffer measures up to the terminator the API wrote.
    s.ReleaseBuffer();
    EXPECT_EQ(static_cast<int>(wcslen(s)), s.GetLength());
    EXPECT_GT(s.GetLength(), 2);

    wcscpy(s.GetBuffer(10), L"hello");
    // An explicit length wins over the terminator: "hello" was written, but only three characters
    // stay.
    s.ReleaseBuffer(3);
    EXPECT_EQ(s, L"hel");
}
