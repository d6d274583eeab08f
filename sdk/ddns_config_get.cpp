/*
 * Fills a DDNS account record from the named section of the DDNS settings file. The section's keys
 * are read into a hash, then hostname, username and passwd are copied into the record's fixed-size
 * fields and cut to fit. Returns 1 when all three are found, 0 when the section is absent or empty
 * (the record is untouched), the section reader's negative count, or -1.
 */
#include <syslog.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "velt/mail.h"
#include "vlib/error.h"
#include "vlib/section.h"
#include "vlib/szhash.h"

constexpr const char *kSource = "ddns_config_get";

namespace {

constexpr int kMapSize = 1024;

}  // namespace

int VELTDDNSConfigGet(const char *section, VELTDDNSCONF *account) {
  if (section == nullptr || account == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  VLIBSZHASH *keys = VLIBSzHashAlloc(kMapSize);
  if (keys == nullptr) {
    syslog(LOG_ERR, "%s(%s:%d): Failed to allocate hash for name %s in file %s, errno=%s/%d, velt_error=[%X]\n",
           "VELTDDNSConfigGet", kSource, __LINE__, section, VELT_DDNS_CONF, std::strerror(errno), errno, VLIBErrGet());
    return -1;
  }
  int count = VLIBFileGetSection(VELT_DDNS_CONF, section, &keys);
  if (count < 0) {
    syslog(LOG_ERR, "%s(%s:%d): Failed to get section from %s by name %s , ret=%d, errno=%s/%d\n", "VELTDDNSConfigGet",
           kSource, __LINE__, VELT_DDNS_CONF, section, count, std::strerror(errno), errno);
    VLIBSzHashFree(keys);
    return count;
  }
  if (count == 0) {
    VLIBSzHashFree(keys);
    return 0;
  }
  // The section name is stored first, even when a key later turns out to be missing.
  std::snprintf(account->section, sizeof account->section, "%s", section);
  int result = 1;
  struct Field {
    const char *key;
    char *value;
    size_t size;
  } fields[] = {{"hostname", account->hostname, sizeof account->hostname},
                {"username", account->username, sizeof account->username},
                {"passwd", account->passwd, sizeof account->passwd}};
  for (const Field &field : fields) {
    const char *value = SzVLIBSzHashGetValue(keys, field.key);
    // A missing key makes the result -1, but the other keys are still copied, so the record can be
    // left partly filled.
    if (value == nullptr) {
      syslog(LOG_ERR, "%s(%s:%d): Failed to get by key %s by name %s at %s, errno=%s/%d\n", "VELTDDNSConfigGet",
             kSource, __LINE__, field.key, section, VELT_DDNS_CONF, std::strerror(errno), errno);
      result = -1;
      continue;
    }
    std::snprintf(field.value, field.size, "%s", value);
  }
  VLIBSzHashFree(keys);
  return result;
}
