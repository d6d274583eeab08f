// A throwaway folder under the test's working folder (the build tree) for
// tests of file functions that take any path.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "read_whole_file.h"

// Creates a uniquely named folder on construction and deletes it with all its contents on
// destruction; copying is deleted so no two objects remove the same folder.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::current_path() / "scratch.XXXXXX").string();
    // mkdtemp rewrites the X characters of pattern in place and creates the folder there.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    // Restoring owner rights lets remove_all delete entries a test made inaccessible; the
    // error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(folder_, ignored);
  }
  ScratchFolder(const ScratchFolder &) = delete;
  ScratchFolder &operator=(const ScratchFolder &) = delete;

  std::string path(const std::string &name) const { return (folder_ / name).string(); }
  std::string write(const std::string &name, const std::string &content, mode_t mode = 0644) const {
    std::string file = path(name);
    // The temporary stream is flushed and closed at the end of this statement, before chmod sets
    // the mode.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    chmod(file.c_str(), mode);
    return file;
  }
  std::string read(const std::string &name) const { return ReadWholeFileOrEmpty(path(name)); }
  // Names of the entries of the folder, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path folder_;
};
