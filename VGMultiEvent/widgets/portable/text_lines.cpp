/*
 * Builds each line by growing a prefix of the remaining text one character at a time, measuring
 * every prefix with width, until a line-break pair ends it or it grows too wide. The next line
 * then starts after the break pair, the break space, or the last character that fitted.
 */
#include "text_lines.h"

namespace {

bool IsLineBreakPair(wchar_t first, wchar_t second) {
    return (first == L'\r' && second == L'\n') || (first == L'\n' && second == L'\r');
}

}  // namespace

std::vector<std::wstring> SplitTextLines(const std::wstring& text, int available, const TextWidth& width) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        const wchar_t* rest = text.c_str() + start;
        const size_t restLength = text.size() - start;
        // If no break pair occurs and the whole rest fits, the line is all of the rest and the
        // outer loop ends.
        size_t next = text.size();  // where the following line starts
        std::wstring line(rest, restLength);
        for (size_t length = 1; length <= restLength; ++length) {
            // The pair is checked before the width, so a break ends the line even when its
            // characters would overflow; both pair characters are dropped, while a lone CR or LF
            // stays in the line.
            if (length >= 2 && IsLineBreakPair(rest[length - 2], rest[length - 1])) {
                line.assign(rest, length - 2);
                next = start + length;
                break;
            }
            if (width(rest, static_cast<int>(length)) <= available)
                continue;
            // fits is the length of the longest prefix that was measured as fitting.
            size_t fits = length - 1;
            if (fits == 0) {
                // Not even one character fits: it goes alone.
                line.assign(rest, 1);
                next = start + 1;
                break;
            }
            std::wstring head(rest, fits);
            size_t space = head.rfind(L' ');
            // Example: "ab cd" with "ab c" fitting gives the line "ab", and the next line starts
            // at "cd". A head ending in a space is kept whole, including that space.
            if (space != std::wstring::npos && head.back() != L' ') {
                line = head.substr(0, space);
                next = start + space + 1;
            } else {
                line = head;
                next = start + fits;
            }
            break;
        }
        lines.push_back(line);
        start = next;
    }
    return lines;
}
