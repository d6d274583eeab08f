// Samba's testparm over the Samba configuration of an appliance root: its
// report of the loaded shares, and every line of its standard error that
// warns about something beyond the three FTP keys the appliance writes for
// its own FTP server (Samba does not know them).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "approot/appliance_root.h"
#include "vlib/str.h"

struct TestparmReport {
  int status;
  std::string output;
  std::vector<std::string> warnings;
};

inline TestparmReport RunTestparm(const approot::ApplianceRoot &root) {
  std::string conf = root.hostPath("/usr/velt/etc/smb.conf");
  std::string errors = root.hostPath("/tmp/testparm.err");
  std::string command = "testparm -s " + ShellQuoted(conf) + " 2>" + ShellQuoted(errors);
  TestparmReport result{};
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, "", {}};
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
  result.status = pclose(pipe);
  std::string text = root.readFile("/tmp/testparm.err");
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    bool known = line.find("ftp disable list") != std::string::npos ||
                 line.find("ftp disable modify") != std::string::npos ||
                 line.find("ftp disable download") != std::string::npos;
    bool chatter = line.rfind("Load smb config files", 0) == 0 || line == "Loaded services file OK." ||
                   line.rfind("Weak crypto", 0) == 0 || line.rfind("Server role", 0) == 0 || line.empty();
    if (!known && !chatter) result.warnings.push_back(line);
  }
  return result;
}

// The entries of a name list as testparm shows it in a share's section:
// parted by single blanks, an entry that holds a blank in double quotes.
// Empty when the section or the key is not shown.
inline std::vector<std::string> TestparmListEntries(const std::string &output, const std::string &share,
                                                    const std::string &key) {
  std::string header = "[" + share + "]\n";
  size_t section = output.rfind(header, 0) == 0 ? 0 : output.find("\n" + header);
  if (section == std::string::npos) return {};
  size_t end = output.find("\n[", section + 1);
  size_t line = output.find("\t" + key + " = ", section);
  if (line == std::string::npos || line > end) return {};
  line += key.size() + 4;
  std::vector<std::string> entries;
  std::string entry;
  bool quoted = false, begun = false;
  for (size_t at = line; at < output.size() && output[at] != '\n'; ++at) {
    char c = output[at];
    if (c == ' ' && !quoted) {
      if (begun) entries.push_back(entry);
      entry.clear();
      begun = false;
      continue;
    }
    if (c == '"')
      quoted = !quoted;
    else
      entry += c;
    begun = true;
  }
  if (begun) entries.push_back(entry);
  return entries;
}
