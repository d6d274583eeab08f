#include <cstdio>
#include <map>
#include <optional>

#include "tree_changes.h"
#include "wrap_items.h"

namespace tree_changes {

namespace {

using old_appliance::Entry;

// One path of a summary line and what became of it ("-2 +3").
struct Item {
  std::string path;
  bool folder = false;
  std::string detail;
};

// The kinds of change, in the order the summary tells them.
const std::vector<std::string> kKinds = {"changed", "new", "removed", "replaced", "mode or owner"};

std::string Lines(char sign, size_t count) { return count ? sign + std::to_string(count) : ""; }

// What an entry holds now, as a summary tells it: a link's target, a
// binary file's size, or a text file's count of lost and gained lines
// against what it held before (was, or nothing).
std::string Holding(const Entry *was, const Entry &now) {
  if (now.kind == 'l') return "-> " + now.content;
  if (now.kind == 'd') return "";
  if (!IsText(now.content)) return std::to_string(now.content.size()) + " bytes";
  const LineChanges changes = ChangedLines(was ? was->content : "", now.content);
  std::string lost = Lines('-', changes.lost.size());
  std::string gained = Lines('+', changes.gained.size());
  if (!lost.empty() && !gained.empty()) return lost + " " + gained;
  if (!lost.empty() || !gained.empty()) return lost + gained;
  return was ? "reordered" : "empty";
}

std::string KindName(char kind) { return kind == 'd' ? "folder" : kind == 'l' ? "link" : "file"; }

std::string Ownership(const Entry &entry) {
  char text[48];
  std::snprintf(text, sizeof text, "%04o %u:%u", entry.mode, entry.uid, entry.gid);
  return text;
}

// The items as a summary line names them: by their last part when they
// lie in the folder of the item before (or in that item, a folder).
std::vector<std::string> Named(const std::vector<Item> &items) {
  std::vector<std::string> named;
  std::optional<std::string> folder;
  for (const Item &item : items) {
    const std::string parent = item.path.substr(0, item.path.rfind('/'));
    std::string name = folder == parent ? item.path.substr(parent.size() + 1) : item.path;
    if (item.folder) name += "/";
    if (!item.detail.empty()) name += " " + item.detail;
    named.push_back(name);
    folder = item.folder ? item.path : parent;
  }
  return named;
}

}  // namespace

std::vector<std::string> Summary(const old_appliance::Tree &before, const old_appliance::Tree &after, size_t width) {
  std::map<std::string, std::vector<Item>> byKind;
  for (const std::string &path : old_appliance::ChangedPaths(before, after)) {
    auto was = before.find(path);
    auto now = after.find(path);
    if (now == after.end()) {
      byKind["removed"].push_back({path, was->second.kind == 'd', ""});
      continue;
    }
    const Entry &entry = now->second;
    if (was == before.end()) {
      byKind["new"].push_back({path, entry.kind == 'd', Holding(nullptr, entry)});
      continue;
    }
    if (was->second.kind != entry.kind) {
      const std::string holding = Holding(nullptr, entry);
      byKind["replaced"].push_back(
          {path, false, "now a " + KindName(entry.kind) + (holding.empty() ? "" : " ") + holding});
      continue;
    }
    if (was->second.content != entry.content) byKind["changed"].push_back({path, false, Holding(&was->second, entry)});
    if (was->second.mode != entry.mode || was->second.uid != entry.uid || was->second.gid != entry.gid)
      byKind["mode or owner"].push_back({path, entry.kind == 'd', Ownership(entry)});
  }
  std::vector<std::string> lines;
  for (const std::string &kind : kKinds) {
    if (!byKind.contains(kind)) continue;
    for (const std::string &line : WrapItems("   " + kind + ": ", Named(byKind[kind]), ", ", width, 6))
      lines.push_back(line);
  }
  return lines;
}

}  // namespace tree_changes
