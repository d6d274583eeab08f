/*
 * Gives the address field of a hosts.deny line: the text between its first and second colon,
 * trimmed. Returns "" for a comment, a blank line or a line with no colon.
 */
#include <cstring>
#include <string>
#include <vector>

#include "ftp_internal.h"
#include "vlib/str.h"

std::string ConnSecurityIDenyLineAddress(const char *line) {
  std::string copy = line;
  // Copied into a writable buffer because the trim works in place.
  std::vector<char> trimmed(copy.begin(), copy.end());
  trimmed.push_back('\0');
  VLIBStrTrimSpace(trimmed.data(), nullptr);
  if (trimmed[0] == '#' || trimmed[0] == '\0') return "";
  const char *colon = std::strchr(trimmed.data(), ':');
  if (colon == nullptr) return "";
  std::string field(colon + 1, std::strcspn(colon + 1, ":"));
  std::vector<char> address(field.begin(), field.end());
  address.push_back('\0');
  VLIBStrTrimSpace(address.data(), nullptr);
  return address.data();
}
