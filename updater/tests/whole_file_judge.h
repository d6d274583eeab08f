// The verdict on a file found after a program was killed while it migrated
// the file from an old to a new content: a file one step rewrites must be
// the old or the new file; a file several steps change must hold only whole
// lines of the old or the new file, and every line both have.
#pragma once

#include <set>
#include <sstream>
#include <string>

namespace whole_file_judge {

inline std::set<std::string> Lines(const std::string &content) {
  std::set<std::string> lines;
  std::istringstream in(content);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

// "" when content is a whole state between before and after, else what is
// wrong.
inline std::string Judge(const std::string &before, const std::string &content, const std::string &after,
                         bool oneStep) {
  if (content == before || content == after) return "";
  if (oneStep) return "neither old nor new";
  if (!content.empty() && content.back() != '\n') return "a cut line";
  std::set<std::string> old = Lines(before);
  std::set<std::string> now = Lines(after);
  std::set<std::string> seen = Lines(content);
  for (const std::string &line : seen)
    if (!old.contains(line) && !now.contains(line)) return "a line of neither: " + line;
  for (const std::string &line : old)
    if (now.contains(line) && !seen.contains(line)) return "a kept line lost: " + line;
  return "";
}

}  // namespace whole_file_judge
