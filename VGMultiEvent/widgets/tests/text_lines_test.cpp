/*
 * Checks SplitTextLines with a fixed-width measure, so a width of 80 pixels holds exactly ten
 * characters.
 */
#include "portable/text_lines.h"

#include <gtest/gtest.h>

namespace {

// A fixed-width font: every character 8 pixels wide.
int FixedWidth(const wchar_t*, int length) {
    return length * 8;
}

}  // namespace

TEST(SplitTextLinesTest, BreaksAsTheLabelsAlwaysHave) {
    using Lines = std::vector<std::wstring>;
    struct Case {
        const char* what;
        std::wstring text;
        int available;
        Lines expected;
    } cases[] = {
        {"fits on one line", L"Camera 1", 80, {L"Camera 1"}},
        {"empty text has no line", L"", 80, {}},
        {"wraps at the last space", L"Front door camera", 96, {L"Front door", L"camera"}},
        {"the overflowing character decides, even a space", L"Front door camera", 80, {L"Front", L"door", L"camera"}},
        {"a word without spaces breaks at the last fitting character",
         L"ParkingLotNorth",
         80,
         {L"ParkingLot", L"North"}},
        {"a prefix ending in a space is taken whole", L"abcdefghi jk", 80, {L"abcdefghi ", L"jk"}},
        {"CR LF ends a line", L"one\r\ntwo", 80, {L"one", L"two"}},
        {"LF CR ends a line", L"one\n\rtwo", 80, {L"one", L"two"}},
        {"LF LF breaks nothing", L"one\n\ntwo", 200, {L"one\n\ntwo"}},
        {"a lone CR breaks nothing", L"one\rtwo", 200, {L"one\rtwo"}},
        {"a lone LF breaks nothing", L"one\ntwo", 200, {L"one\ntwo"}},
        {"narrower than one character: one per line", L"abc", 5, {L"a", L"b", L"c"}},
        {"zero width still progresses", L"ab", 0, {L"a", L"b"}},
    };
    // At a width of 80, "Front door" fills ten characters and the eleventh, a space, overflows, so
    // the break falls back to the space before "door". Only a CR LF or LF CR pair ends a line. A
    // width below one character still takes one character per line.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, SplitTextLines(c.text, c.available, FixedWidth)) << c.what;
}
