// What an update changed in a tree of settings, told two ways: a summary of
// a few lines, one per kind of change, naming each path with its count of
// lost and gained lines; and the full listing with every line a text file
// lost (-) or gained (+).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "old_appliance.h"

namespace tree_changes {

// The lines a text lost and gained, each in its text's order. A line counts
// as kept when the other text has it anywhere.
struct LineChanges {
  std::vector<std::string> lost;
  std::vector<std::string> gained;
};
LineChanges ChangedLines(const std::string &before, const std::string &after);

// Whether content reads as text: no control characters but tabs and line ends.
bool IsText(const std::string &content);

// A line for each kind of change that happened ("changed", "new",
// "removed", "replaced", "mode or owner"), indented by three and wrapped to
// width columns. A path in the same folder as the one before it is named by
// its last part; folders end in "/".
std::vector<std::string> Summary(const old_appliance::Tree &before, const old_appliance::Tree &after, size_t width);

// Each changed path (indented by three) with its new mode and owner, link
// target and lost and gained lines (indented by six).
std::vector<std::string> Listing(const old_appliance::Tree &before, const old_appliance::Tree &after);

}  // namespace tree_changes
