/*
 * Turns two trees into the full listing, one block per path that ChangedPaths yields: a header,
 * then the new mode and owner, a link target, or the lost and gained lines of a text file.
 */
#include <cstdio>

#include "tree_changes.h"

namespace tree_changes {

std::vector<std::string> Listing(const old_appliance::Tree &before, const old_appliance::Tree &after) {
  std::vector<std::string> lines;
  for (const std::string &path : old_appliance::ChangedPaths(before, after)) {
    auto was = before.find(path);
    auto now = after.find(path);
    // A removed path gets only its header line; nothing of what it held is shown.
    if (now == after.end()) {
      lines.push_back("   " + path + ": removed");
      continue;
    }
    const bool isNew = was == before.end();
    const old_appliance::Entry &entry = now->second;
    lines.push_back("   " + path + (isNew ? ": new" : ":"));
    // Ownership is shown for every new entry and whenever mode, uid or gid changed, e.g. 0644 to
    // 0600 prints "mode 0600, owner 0:0".
    if (isNew || was->second.mode != entry.mode || was->second.uid != entry.uid || was->second.gid != entry.gid) {
      char ownership[64];
      std::snprintf(ownership, sizeof ownership, "      mode %04o, owner %u:%u", entry.mode, entry.uid, entry.gid);
      lines.push_back(ownership);
    }
    if (entry.kind == 'l') lines.push_back("      link to " + entry.content);
    // Folders and links stop here; only regular files get content lines.
    if (entry.kind != 'f') continue;
    if (!IsText(entry.content)) {
      lines.push_back("      (" + std::to_string(entry.content.size()) + " bytes of binary records)");
      continue;
    }
    // A file that replaced a folder or a link gained all its lines.
    const std::string old = !isNew && was->second.kind == 'f' ? was->second.content : "";
    const LineChanges changes = ChangedLines(old, entry.content);
    for (const std::string &line : changes.lost) lines.push_back("      - " + line);
    for (const std::string &line : changes.gained) lines.push_back("      + " + line);
    // The set-like comparison finds nothing when only the order changed, so this byte comparison
    // catches the reordering; "a\nb\n" against "b\na\n" prints the note.
    if (changes.lost.empty() && changes.gained.empty() && old != entry.content)
      lines.push_back("      (the same lines in another order)");
  }
  return lines;
}

}  // namespace tree_changes
