#pragma once
// A throwaway application-data folder inside the Wine prefix's temporary
// folder, handed to LoadSettings through its locator for one test.

#include "player/log_thread.h"
#include "player/player_settings.h"
#include "read_whole_file.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

class ScratchSettings {
 public:
  explicit ScratchSettings(const std::wstring &leaf = L"appdata") {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    root_ = std::filesystem::path(temp) /
            (L"player-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter_));
    appData_ = root_ / leaf;
    std::filesystem::create_directories(appData_);
    current_ = appData_.wstring();
    previous_ = SetAppDataFolderLocator(&Locate);
  }
  ~ScratchSettings() {
    StopDebugLog();
    SetAppDataFolderLocator(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  std::filesystem::path settingsFolder() const { return appData_ / L"VeltSurveillance"; }

  // Makes an entry of the settings folder: an empty file, or a folder.
  void addMarker(const std::wstring &name, bool asFolder = false) const {
    std::filesystem::create_directories(settingsFolder());
    if (asFolder)
      std::filesystem::create_directory(settingsFolder() / name);
    else
      std::ofstream(settingsFolder() / name).put('x');
  }

  static std::vector<std::string> readLines(const std::filesystem::path &file) {
    const std::string all = ReadWholeFileOrEmpty(file);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(all.substr(start, end - start));
    if (start != all.size()) lines.push_back("<unterminated>" + all.substr(start));
    return lines;
  }

  // A log file line: its "YYYY-MM-DD hh:mm:ss" stamp (group 1), two
  // spaces, and the message (group 2).
  static inline const std::regex kStampedLine{R"((\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})  (.*))"};

  // The log file's lines without their time stamps; a line without the
  // "YYYY-MM-DD hh:mm:ss  " stamp comes back marked "<bad> ".
  static std::vector<std::string> logMessages(const std::filesystem::path &file) {
    std::vector<std::string> messages;
    for (const std::string &line : readLines(file)) {
      std::smatch match;
      messages.push_back(std::regex_match(line, match, kStampedLine) ? match[2].str() : "<bad> " + line);
    }
    return messages;
  }

 private:
  static HRESULT Locate(wchar_t *path) {
    wcsncpy(path, current_.c_str(), MAX_PATH - 1);
    return S_OK;
  }

  static inline std::wstring current_;
  static inline int counter_ = 0;
  std::filesystem::path root_, appData_;
  AppDataFolderLocator previous_ = nullptr;
};
