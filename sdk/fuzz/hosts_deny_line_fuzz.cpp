// The address field of a "/etc/hosts.deny" line, the rule by which deny
// lines are removed: any line (as getline gives it) yields a field without a
// ':' or a line feed, and nothing for a line without ':'.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ftp_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string line(reinterpret_cast<const char *>(data), size);
  line = line.substr(0, line.find('\0'));
  if (size_t end = line.find('\n'); end != std::string::npos) line.resize(end + 1);
  std::string address = ConnSecurityIDenyLineAddress(line.c_str());
  if (address.find_first_of(":\n") != std::string::npos) std::abort();
  if (line.find(':') == std::string::npos && !address.empty()) std::abort();
  return 0;
}
