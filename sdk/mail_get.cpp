/*
 * Loads the notification mail settings into a zeroed record, duplicating the texts with strdup and
 * parsing the port and the two flags. Reads stop at the first failure, which frees whatever was
 * copied and returns -1. A key that is absent reads as empty text rather than failing.
 */
#include <strings.h>
#include <syslog.h>

#include <cstdlib>
#include <cstring>

#include "velt/mail.h"
#include "vlib/file.h"

constexpr const char *kSource = "mail_get";

namespace {

constexpr const char *kSettingsFile = "/etc/veltinfo.conf";
constexpr int kValueSize = 256;

// Reads key into a zeroed buffer: 0 (absent keys give the empty text) or -1.
int Read(const char *key, char (&value)[kValueSize]) {
  std::memset(value, 0, sizeof value);
  return VLIBFileGetKeyValue(kSettingsFile, key, value, sizeof value, 0) < 0 ? -1 : 0;
}

}  // namespace

int VELTMailGet(VELTMAILSETTING *settings) {
  if (settings == nullptr) {
    syslog(LOG_ERR, "%s (%d) Bad parameter.", kSource, __LINE__);
    return -1;
  }
  *settings = VELTMAILSETTING{};
  char value[kValueSize];
  struct Text {
    const char *key;
    char **field;
    const char *failure;  // nullptr: a failed read is not logged
  };
  const Text texts[] = {{"eventsmtp", &settings->server, "Failed to get SMTP server setting."},
                        {"eventuser", &settings->user, "Failed to get SMTP auth user."},
                        {"eventpass", &settings->password, "Failed to get SMTP auth pass."},
                        {"eventmail1", &settings->mail1, nullptr},
                        {"eventmail2", &settings->mail2, nullptr}};
  struct Flag {
    const char *key;
    int *field;
    const char *failure;
  };
  const Flag flags[] = {{"eventauth", &settings->auth, "Failed to get SMTP auth setting."},
                        {"eventusessl", &settings->ssl, "Failed to get SMTP auth setting."}};
  bool failed = false;
  for (const Text &text : texts) {
    if (Read(text.key, value) != 0) {
      if (text.failure != nullptr) syslog(LOG_ERR, "%s (%d) %s", kSource, __LINE__, text.failure);
      failed = true;
      break;
    }
    // strdup copies the value, so the single value buffer can be reused for the next key.
    if ((*text.field = strdup(value)) == nullptr) {
      failed = true;
      break;
    }
  }
  if (!failed && Read("eventport", value) != 0) {
    syslog(LOG_ERR, "%s (%d) Failed to get SMTP port setting.", kSource, __LINE__);
    failed = true;
  }
  if (!failed) {
    // A port of 0, whether absent or non-numeric, falls back to 25. strtol stops at the first
    // non-digit, so "587x" gives 587.
    settings->port = static_cast<int>(std::strtol(value, nullptr, 10));
    if (settings->port == 0) settings->port = 25;
  }
  // A flag is 1 only for a case-insensitive "yes"; any other text gives 0.
  for (const Flag &flag : flags) {
    if (failed) break;
    if (Read(flag.key, value) != 0) {
      syslog(LOG_ERR, "%s (%d) %s", kSource, __LINE__, flag.failure);
      failed = true;
    } else {
      *flag.field = strcasecmp(value, "yes") == 0 ? 1 : 0;
    }
  }
  if (failed) {
    // Fields filled before the failure are released. The record was zeroed first, so fields not
    // yet filled stay null.
    MailSettingFree(settings);
    return -1;
  }
  return 0;
}
