/*
 * Maps a static control's style bits to DrawText flags one bit at a time.
 */
#include "static_format.h"

UINT DrawTextFormatOf(DWORD style, bool textHasTab) {
    UINT format = 0;
    if (style & SS_CENTER)
        format |= DT_CENTER;
    if (style & SS_RIGHT)
        format |= DT_RIGHT;
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    // Any ellipsis bit sets DT_WORD_ELLIPSIS, and the end and path bits add their own flags when
    // they are set.
    if (style & SS_ELLIPSISMASK) {
        format |= DT_WORD_ELLIPSIS;
        if (style & SS_ENDELLIPSIS)
            format |= DT_END_ELLIPSIS;
        if (style & SS_PATHELLIPSIS)
            format |= DT_PATH_ELLIPSIS;
    }
    // DT_EXPANDTABS is set only when the caller reports a tab in the text.
    if (textHasTab)
        format |= DT_EXPANDTABS;
    return format;
}
