/*
 * Maps each result code to the name the user interface shows, by indexing a fixed table.
 */
#include "upgrade_result.h"

namespace {

// Indexed by code, 0 to 24: codes 4 and 5 have no enumerator yet are named, and codes 14 to 22 all
// read "error_update_unknown".
constexpr const char *kResultNames[kUpgradeResultCount] = {
    "upgrade_success",      "error_dirop",          "error_dirop",          "error_dirop",
    "error_bootmediaop",    "error_bootmediaop",    "error_read_ver",       "error_read_patch_ver",
    "error_read_mod",       "error_read_patch_mod", "error_version",        "error_model",
    "error_company",        "error_patch",          "error_update_unknown", "error_update_unknown",
    "error_update_unknown", "error_update_unknown", "error_update_unknown", "error_update_unknown",
    "error_update_unknown", "error_update_unknown", "error_update_unknown", "error_memory",
    "error_reboot",
};

}  // namespace

const char *SzUPDTResultName(int code) {
  // Guards the table index; 255, the bad-option status, gives null.
  if (code < 0 || code >= kUpgradeResultCount) return nullptr;
  return kResultNames[code];
}
