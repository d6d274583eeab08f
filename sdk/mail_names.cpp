/*
 * Supplies the short host name and the company name used in mail placeholders and in the sender
 * name.
 */
#include <unistd.h>

#include <cstring>
#include <vector>

#include "mail_internal.h"
#include "vlib/file.h"

namespace {

constexpr const char *kDefaultsFile = "/etc.defaults/veltinfo.conf";
constexpr const char *kDefaultCompany = "Nestora";

}  // namespace

std::string MailIShortHostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "";
  // Cuts at the first blank, dot or tab, so "nas1.local" gives "nas1".
  name[std::strcspn(name, " .\t")] = '\0';
  return name;
}

std::string MailICompanyName(int size, bool absentDefault) {
  // A longer value is cut, not refused: ask for its length first.
  int needed = VLIBFileGetKeyValue(kDefaultsFile, "mailfrom", nullptr, 0, 0);
  if (needed < 0 || (needed == 0 && absentDefault)) return kDefaultCompany;
  if (needed == 0) return "";
  std::vector<char> value(needed, '\0');
  if (VLIBFileGetKeyValue(kDefaultsFile, "mailfrom", value.data(), needed, 0) < 0) return kDefaultCompany;
  // The result keeps at most size - 1 bytes; for example, size 256 keeps at most 255 characters.
  return std::string(value.data()).substr(0, size - 1);
}
