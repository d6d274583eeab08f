// The lines of a text, without their "\n": the benchmarks' records come from
// the generated files line by line.
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}
