/*
 * Builds the lost-and-gained line comparison that the summary and the listing both report, and
 * decides which content counts as text so binary files are only sized.
 */
#include <algorithm>
#include <sstream>

#include "tree_changes.h"

namespace tree_changes {

namespace {

// getline drops each line end, keeps a last line that has none, and gives no lines for an empty
// text.
std::vector<std::string> LinesOf(const std::string &content) {
  std::vector<std::string> lines;
  std::istringstream in(content);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Contains(const std::vector<std::string> &lines, const std::string &line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

// Each line is searched for anywhere in the other text, so order and repeats are ignored: "a\nb\n"
// against "b\na\n" gives no lost and no gained lines.
LineChanges ChangedLines(const std::string &before, const std::string &after) {
  const std::vector<std::string> old = LinesOf(before);
  const std::vector<std::string> now = LinesOf(after);
  LineChanges changes;
  for (const std::string &line : old)
    if (!Contains(now, line)) changes.lost.push_back(line);
  for (const std::string &line : now)
    if (!Contains(old, line)) changes.gained.push_back(line);
  return changes;
}

// Bytes 0x7f and above pass, so UTF-8 reads as text; an empty content is text too.
bool IsText(const std::string &content) {
  for (unsigned char c : content)
    if (c < 0x20 && c != '\n' && c != '\t') return false;
  return true;
}

}  // namespace tree_changes
