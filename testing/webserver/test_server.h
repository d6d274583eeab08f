// Where the stand-in web server started beside this test listens and keeps
// its recorded requests and pictures (set by the wrapper that runs the test).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fixture_names.h"
#include "read_whole_file.h"

namespace test_server {

inline std::string Environment(const char *name) {
  const char *value = std::getenv(name);
  return value != nullptr ? value : "";
}

inline int Port() { return std::atoi(Environment("WEBSERVER_PORT").c_str()); }
inline int RefusedPort() { return std::atoi(Environment("WEBSERVER_REFUSED_PORT").c_str()); }

// The folder of the requests the server recorded, one file each ("request-N.txt"
// untagged, "request-NAME.txt" for the last with "tag=NAME" in its query).
inline std::filesystem::path RequestFolder() { return Environment("WEBSERVER_REQUESTS"); }

// How many recorded request files hold TEXT (all of them for "").
inline int RecordedCount(const std::string &text = "") {
  std::error_code error;
  int count = 0;
  for (auto it = std::filesystem::directory_iterator(RequestFolder(), error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error))
    if (ReadWholeFileOrEmpty(it->path()).find(text) != std::string::npos) ++count;
  return count;
}

// The request the server received with "tag=NAME" in its query.
inline std::string Recorded(const std::string &tag) {
  return ReadWholeFileOrEmpty(RequestFolder() / ("request-" + tag + ".txt"));
}

// The JPEG bytes of one of the server's pictures, by its fixture name.
inline std::string Fixture(const std::string &name) {
  return ReadWholeFileOrEmpty(Environment("WEBSERVER_FIXTURES") + "\\" + name);
}

// The JPEG bytes the server sends for a frame number.
inline std::string Frame(int frame) { return Fixture(FrameFixtureName(frame)); }

}  // namespace test_server
