#pragma once
// Splits a label's text into the lines drawn one under the other: a line
// ends before a CR LF or LF CR pair, or where the next character would make
// it wider than the space, then back at its last space when it has one.
// Every line takes at least one character, so text in a space narrower than
// one character is still consumed.

#include <functional>
#include <string>
#include <vector>

// width(text, length): how wide the first length characters are drawn.
using TextWidth = std::function<int(const wchar_t* text, int length)>;

std::vector<std::wstring> SplitTextLines(const std::wstring& text, int available, const TextWidth& width);
