/*
 * Prepares an early single-disk model for the update, and only when three things hold: the running
 * build is 261 or older, the model matches a listed name without regard to case, and "/writeable"
 * opens as a directory. On such a model it sets gSaveOldConfig, makes sure the settings file holds
 * "defaultfs", and then checks the free space of "/writeable". Any other appliance returns success
 * untouched.
 */
#include "early_model.h"

#include <dirent.h>
#include <strings.h>
#include <sys/statfs.h>
#include <syslog.h>

#include <cstdint>
#include <cstdio>

#include "updater_state.h"
#include "upgrade_result.h"
#include "vlib/file.h"

namespace {

// A running build of 261 still counts as early; 262 returns at once.
constexpr int kLastEarlyBuild = 261;
constexpr const char *kWriteable = "/writeable";
constexpr const char *kSettings = "/etc/veltinfo.conf";
constexpr const char *kFactorySettings = "/etc.defaults/veltinfo.conf";
constexpr const char *kDefaultFsKey = "defaultfs";
constexpr const char *kFallbackFs = "reiserfs";
constexpr uint64_t kLeastFreeMiB = 2;

constexpr const char *kEarlySingleDiskModels[] = {"ardenva_ixp420_1hd", "veltrion_ixp420_1hd",
                                                  "veltrion_powerpc_808q+_1hd", "ardenva_powerpc_1hd"};

bool IsEarlySingleDiskModel(const char *model) {
  for (const char *early : kEarlySingleDiskModels)
    if (strcasecmp(model, early) == 0) return true;
  return false;
}

// Opening the directory is the test, so a plain file named "/writeable" or an unreadable folder
// counts as absent.
bool WriteableExists() {
  DIR *folder = opendir(kWriteable);
  if (folder == nullptr) return false;
  closedir(folder);
  return true;
}

// "defaultfs" of file into value (80 bytes); false when absent, empty or unreadable.
bool ReadDefaultFs(const char *file, char (&value)[80]) {
  if (VLIBFileGetKeyValue(file, kDefaultFsKey, value, sizeof value, 0) > 0) return true;
  syslog(LOG_ERR, "%s:%d(%s): can not get [%s] in [%s]", "updater", __LINE__, "ErrUPDTIAnalyze_WholeSystem",
         kDefaultFsKey, file);
  return false;
}

// 0, or UPGRADE_ERR_DEFAULT_FS when the key cannot be written.
int RecordDefaultFs() {
  char value[80] = {};
  // An empty value reads as absent, so it is replaced from the factory file or the fallback.
  if (ReadDefaultFs(kSettings, value)) return UPGRADE_SUCCESS;
  if (!ReadDefaultFs(kFactorySettings, value)) std::snprintf(value, sizeof value, "%s", kFallbackFs);
  // The settings file is shared with the running appliance: its locked writer.
  if (VELTINFOSetKeyValue(kDefaultFsKey, value) != 0) {
    syslog(LOG_ERR, "%s:%d(%s): can not set [%s=%s] to %s", "updater", __LINE__, "ErrUPDTIAnalyze_WholeSystem",
           kDefaultFsKey, value, kSettings);
    return UPGRADE_ERR_DEFAULT_FS;
  }
  return UPGRADE_SUCCESS;
}

}  // namespace

int UPDTPrepareEarlySingleDiskModel(const char *model, int runningBuild) {
  if (runningBuild > kLastEarlyBuild || !IsEarlySingleDiskModel(model) || !WriteableExists()) return UPGRADE_SUCCESS;
  // Set before the checks below, so it stays set even when they return an error.
  gSaveOldConfig = 1;
  if (int error = RecordDefaultFs()) return error;
  struct statfs space;
  // A failed statfs skips the check. Whole MiB are rounded down: 500 blocks of 4096 bytes are
  // 2,048,000 bytes, shifted right by 20 to give 1, which is below 2 and so not enough space.
  if (statfs(kWriteable, &space) == 0 &&
      ((static_cast<uint64_t>(space.f_bavail) * static_cast<uint64_t>(space.f_bsize)) >> 20) < kLeastFreeMiB)
    return UPGRADE_ERR_NO_SPACE;
  return UPGRADE_SUCCESS;
}
