#include <syslog.h>

#include <cstdlib>
#include <cstring>

#include "migration_steps.h"
#include "vlib/file.h"

namespace {

struct CodePageLanguage {
  long codePage;
  const char *language;
};
constexpr CodePageLanguage kLanguages[] = {
    {852, "plk"}, {866, "rus"}, {932, "jpn"}, {936, "chs"}, {949, "krn"}, {950, "cht"}, {1254, "trk"},
};
constexpr const char *kOtherLanguage = "enu";

bool IsLanguageCode(const char *value) {
  if (std::strcmp(value, kOtherLanguage) == 0) return true;
  for (const CodePageLanguage &entry : kLanguages)
    if (std::strcmp(value, entry.language) == 0) return true;
  return false;
}

}  // namespace

// The key's DOS code page becomes the language code of the new builds. A
// value that is a language code already stays: a second run (after a
// rollback) must not turn "chs" into "enu".
void UpdateCodepageKey(const char *key) {
  char value[8] = {};
  if (VLIBFileGetKeyValue("/etc/veltinfo.conf", key, value, sizeof value, 0) <= 0 || value[0] == '\0')
    std::strcpy(value, "850");
  if (IsLanguageCode(value)) return;
  long codePage = std::strtol(value, nullptr, 10);
  const char *language = kOtherLanguage;
  for (const CodePageLanguage &entry : kLanguages)
    if (entry.codePage == codePage) language = entry.language;
  if (VELTINFOSetKeyValue(key, language) < 0)
    syslog(LOG_ERR, "%s (%d) Failed to set key [%s] to value [%s]", "updater", __LINE__, key, language);
}
