/*
 * Breaks a list of items into lines of at most width columns. Pieces first cuts the items into
 * pieces, each carrying the separator that follows it, and splits into words only an item too wide
 * for an indented line. WrapItems then packs the pieces greedily, starting a new indented line
 * whenever the next piece, without its trailing blanks, would pass width.
 */
#include "wrap_items.h"

namespace {

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The pieces the lines are filled with, each with what follows it: the
// items, except that one wider than a line falls apart into its words.
std::vector<std::string> Pieces(const std::vector<std::string> &items, const std::string &separator, size_t room) {
  std::vector<std::string> pieces;
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string after = i + 1 < items.size() ? separator : "";
    const std::string &item = items[i];
    if (item.size() + WithoutTrailingBlanks(after).size() <= room) {
      pieces.push_back(item + after);
      continue;
    }
    for (size_t start = 0, end; start < item.size(); start = end + 1) {
      end = item.find(' ', start);
      if (end == std::string::npos) end = item.size();
      pieces.push_back(item.substr(start, end - start) + (end < item.size() ? " " : after));
    }
  }
  return pieces;
}

}  // namespace

std::vector<std::string> WrapItems(const std::string &lead, const std::vector<std::string> &items,
                                   const std::string &separator, size_t width, size_t indent) {
  std::vector<std::string> lines;
  std::string line = lead;
  bool lineHasPiece = false;
  for (const std::string &piece : Pieces(items, separator, width > indent ? width - indent : 0)) {
    // The first piece on a line is always taken, so a word wider than a line stands alone. For
    // example, with width 10, indent 2, lead "x: " and pieces "abc, " and "defg", 8 + 4 > 10 sends
    // "x: abc," out and the next line becomes "  defg".
    if (lineHasPiece && line.size() + WithoutTrailingBlanks(piece).size() > width) {
      lines.push_back(WithoutTrailingBlanks(line));
      line = std::string(indent, ' ');
    }
    line += piece;
    lineHasPiece = true;
  }
  lines.push_back(WithoutTrailingBlanks(line));
  return lines;
}
