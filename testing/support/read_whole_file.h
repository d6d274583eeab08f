// Reading a whole file as bytes, for the tests, the appliance-root harness and
// the stand-in web server (its pictures, the requests it recorded).
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

// The file's bytes, or nothing when it cannot be opened.
inline std::optional<std::string> ReadWholeFile(const std::filesystem::path &path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The file's bytes, or "" when it cannot be opened: for tests comparing texts.
inline std::string ReadWholeFileOrEmpty(const std::filesystem::path &path) { return ReadWholeFile(path).value_or(""); }
