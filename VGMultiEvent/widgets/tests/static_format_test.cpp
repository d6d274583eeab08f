/*
 * Checks DrawTextFormatOf, which maps a static control's style bits, and whether its text holds a
 * tab, to DrawText flags.
 */
#include "static_format.h"

#include <gtest/gtest.h>

TEST(DrawTextFormatOfTest, StyleBitsChooseTheFormat) {
    struct Case {
        DWORD style;
        bool tab;
        UINT expected;
    } cases[] = {
        {SS_LEFT, false, 0},
        {SS_CENTER, false, DT_CENTER},
        {SS_RIGHT, false, DT_RIGHT},
        {SS_NOPREFIX, false, DT_NOPREFIX},
        {SS_ENDELLIPSIS, false, DT_WORD_ELLIPSIS | DT_END_ELLIPSIS},
        {SS_PATHELLIPSIS, false, DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS},
        {SS_WORDELLIPSIS, false, DT_WORD_ELLIPSIS | DT_END_ELLIPSIS | DT_PATH_ELLIPSIS},
        {SS_LEFT, true, DT_EXPANDTABS},
        // The control's time display: centred both ways, with a tab.
        {WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, true, DT_CENTER | DT_EXPANDTABS},
    };
    // Every ellipsis style adds DT_WORD_ELLIPSIS. Window bits and SS_CENTERIMAGE add nothing, and
    // the tab flag on its own adds DT_EXPANDTABS.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, DrawTextFormatOf(c.style, c.tab)) << std::hex << c.style << " tab " << c.tab;
}
