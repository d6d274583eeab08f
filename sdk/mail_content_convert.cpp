/*
 * Fills in the standard mail placeholders and substitutes every placeholder key of a hash in a
 * file. InterfaceTexts builds the comma-separated interface addresses and their URLs, and
 * AppendDdnsUrl may add one DDNS URL. MailContentConvert stores these, with company, host, date
 * and time, into the caller's hash, overwriting keys of the same name. It then walks every slot
 * and replaces each key in the file with its value, so the caller's hash comes back changed.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <syslog.h>

#include <cstdio>
#include <string>

#include "mail_internal.h"
#include "velt/mail.h"
#include "velt/net.h"
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/proc.h"
#include "vlib/szhash.h"

constexpr const char *kSource = "mail_content_convert";

namespace {

constexpr const char *kSettingsFile = "/etc/veltinfo.conf";
constexpr int kInterfaces = 8;
constexpr size_t kTextLimit = 255;  // the address and URL texts hold 256 bytes
constexpr int kSelectSize = 1024;

// "a, b" of the interfaces' addresses and "http://a:5000/, http://b:5000/".
int InterfaceTexts(std::string *addresses, std::string *urls) {
  VELTIFINFO infos[kInterfaces] = {};
  int count = VELTNetGetInterfaceInfo(infos, kInterfaces, VELT_IF_TYPE_NO_BOND_SLAVE);
  if (count < 0) {
    VLIBErrSet(VLIB_ERR_BUFFER_SIZE, kSource, __LINE__);
    return -1;
  }
  // The bound keeps i inside the array whatever count the interface query returns.
  for (int i = 0; i < count && i < kInterfaces; ++i) {
    uint32_t address = 0, netmask = 0;
    if (VELTNetInterfaceAddrGet(infos[i].name, &address, &netmask) != 1 || address == 0) continue;
    in_addr shown{address};
    std::string text = inet_ntoa(shown);
    // Each entry costs its text plus ", ". An entry that would pass kTextLimit is skipped, but a
    // later, shorter one may still fit.
    if (addresses->size() + text.size() + 2 <= kTextLimit) *addresses += text + ", ";
    if (urls->size() + text.size() + 15 <= kTextLimit) *urls += "http://" + text + ":5000/, ";
  }
  // Drops the trailing ", " of the last entry, so "a, b, " becomes "a, b".
  if (!addresses->empty()) addresses->resize(addresses->size() - 2);
  if (!urls->empty()) urls->resize(urls->size() - 2);
  return 0;
}

// Appends the DDNS host name's URL when DDNS is used. 0 or -1.
int AppendDdnsUrl(std::string *urls) {
  if (VLIBFileCheckKeyValue(kSettingsFile, "ddns_update", "yes", 0) != 1) return 0;
  char select[kSelectSize] = {};
  if (VLIBFileGetKeyValue(kSettingsFile, "ddns_select", select, sizeof select, 0) < 0) {
    syslog(LOG_ERR, "%s:%d Failed to get ddns_select of /etc/veltinfo.conf.", kSource, __LINE__);
    return -1;
  }
  VELTDDNSCONF account{};
  int found = VELTDDNSConfigGet(select, &account);
  if (found < 0) {
    syslog(LOG_ERR, "%s:%d Failed to get DDNS info by select name %s.", kSource, __LINE__, select);
    return -1;
  }
  std::string url = ", http://" + std::string(account.hostname) + ":5000/";
  // Only found == 1 adds the URL. Any other non-negative result adds nothing and still returns 0.
  if (found == 1 && urls->size() + url.size() <= kTextLimit) *urls += url;
  return 0;
}

}  // namespace

int MailContentConvert(const char *file, VLIBSZHASH **placeholders) {
  if (file == nullptr || placeholders == nullptr || *placeholders == nullptr) {
    syslog(LOG_ERR, "%s (%d) Bad parameter.", kSource, __LINE__);
    return -1;
  }
  std::string addresses, urls;
  VELTTIMEDATE now{};
  // Any failure returns -1 before the hash is touched.
  if (InterfaceTexts(&addresses, &urls) != 0 || AppendDdnsUrl(&urls) != 0 || VELTTimeDateGet(&now) != 0) return -1;
  char date[32] = {}, time[32] = {};
  std::snprintf(date, sizeof date, "%d/%02d/%02d", now.year, now.month, now.day);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.hour, now.minute, now.second);
  const std::string standard[][2] = {{"%COMPANY_NAME%", MailICompanyName(256, false)},
                                     {"%HOSTNAME%", MailIShortHostName()},
                                     {"%IP_ADDR%", addresses},
                                     {"%HTTP_URL%", urls},
                                     {"%DATE%", date},
                                     {"%TIME%", time}};
  for (const auto &pair : standard)
    if (VLIBSzHashSetValue(placeholders, pair[0].c_str(), pair[1].c_str()) < 0) return -1;
  const VLIBSZHASH *map = *placeholders;
  // Walks every slot, so both the caller's placeholders and the standard ones are replaced. Empty
  // keys are skipped, and a null value is replaced with empty text.
  for (int slot = 0; slot < map->slots; ++slot) {
    const char *key = VLIBSzHashSlotKey(map, slot);
    const char *value = VLIBSzHashSlotValue(map, slot);
    if (key == nullptr || key[0] == '\0') continue;
    if (VLIBFileReplaceSubStr(file, key, value != nullptr ? value : "") < 0) return -1;
  }
  return 0;
}
