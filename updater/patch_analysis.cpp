/*
 * Decides whether the unpacked patch may be installed on the running appliance, before anything is
 * written. ErrUPDTIAnalyze_WholeSystem checks the patch's VERSION file, reads the running model
 * and version and then the patch's, compares them, prepares the early single-disk model, sets the
 * build-dependent flags, checks the room to unpack and records the move in the update log. Each
 * helper returns 0 or an UpgradeResult code, and the first non-zero code ends the analysis as its
 * result, so no later step runs on a refused patch.
 */
#include "patch_analysis.h"

#include <sys/stat.h>
#include <syslog.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <strings.h>

#include "early_model.h"
#include "patch_folder.h"
#include "system_partition.h"
#include "update_flags.h"
#include "update_log.h"
#include "update_message.h"
#include "updater_state.h"
#include "upgrade_result.h"
#include "version_file.h"

namespace {

constexpr const char *kRunningVersionFile = "/etc.defaults/VERSION";
constexpr const char *kRunningModelFile = "/etc.defaults/veltinfo.conf";
constexpr const char *kRepairedDirectoryModel = "veltrion_powerpc_808q+_1hd";
constexpr int kRepairedDirectoryBuild = 284;
constexpr int kLastBuildWithoutDriverBuffer = 350;
constexpr int kLowestMajorVersion = 2;
constexpr size_t kModelLength = 32;

// Logs under the entry point's name, not __func__, so every helper's message reads as coming from
// ErrUPDTIAnalyze_WholeSystem; the ## drops the trailing comma when no arguments follow.
#define ANALYSIS_LOG(format, ...) \
  syslog(LOG_ERR, "%s(%d): " format, "ErrUPDTIAnalyze_WholeSystem", __LINE__, ##__VA_ARGS__)

// The patch's "VERSION" must be a non-empty regular file its owner may read.
bool PatchVersionFileIsSound(const std::string &path) {
  struct stat status;
  // stat follows a symbolic link, so a link to a sound file passes; an empty file is refused here,
  // before any parsing.
  return stat(path.c_str(), &status) == 0 && status.st_size != 0 && S_ISREG(status.st_mode) &&
         (status.st_mode & S_IRUSR) != 0;
}

// The model identifier and version of the running system: 0 or the result code.
int ReadRunningSystem(VersionFile *running) {
  VersionFile model;
  // Only the unique key is read from the model file; any return other than VERSION_KEY_COUNT
  // counts as failure, code 8.
  if (UPDTReadVersionFile(kRunningModelFile, &model, VERSION_KEY_UNIQUE, VERSION_KEY_UNIQUE) != VERSION_KEY_COUNT)
    return UPGRADE_ERR_READ_MODEL;
  // The return names the key that could not be read: any of the four version keys gives code 6,
  // and any other value lets the read stand.
  switch (UPDTReadVersionFile(kRunningVersionFile, running, VERSION_KEY_MAJOR, VERSION_KEY_BUILD_NUMBER)) {
    case VERSION_KEY_MAJOR:
      ANALYSIS_LOG("fail to read major version");
      return UPGRADE_ERR_READ_VERSION;
    case VERSION_KEY_MINOR:
      ANALYSIS_LOG("fail to read minor version");
      return UPGRADE_ERR_READ_VERSION;
    case VERSION_KEY_BUILD_PHASE:
      ANALYSIS_LOG("fail to read buildphase");
      return UPGRADE_ERR_READ_VERSION;
    case VERSION_KEY_BUILD_NUMBER:
      ANALYSIS_LOG("fail to read buildnumber");
      return UPGRADE_ERR_READ_VERSION;
  }
  // The running model comes from veltinfo.conf, not from VERSION, and is cut to fit the field.
  std::snprintf(running->unique, sizeof running->unique, "%s", model.unique);
  // strtol gives 0 for text that is no number, so "0", "" and "abc" are all refused.
  if (std::strtol(running->majorVersion, nullptr, 10) == 0 || std::strtol(running->buildNumber, nullptr, 10) == 0) {
    ANALYSIS_LOG("buildnumber or major version == 0");
    return UPGRADE_ERR_READ_VERSION;
  }
  return UPGRADE_SUCCESS;
}

// The model identifier and version of the patch: 0 or the result code.
int ReadPatch(const std::string &path, VersionFile *patch) {
  // The patch's model and unpack size come from the same VERSION file; a missing unique key is
  // code 9, any other missing key code 7.
  switch (UPDTReadVersionFile(path.c_str(), patch, VERSION_KEY_UNIQUE, VERSION_KEY_EXTRACT_SIZE)) {
    case VERSION_KEY_UNIQUE:
      return UPGRADE_ERR_READ_PATCH_MODEL;
    case VERSION_KEY_MAJOR:
      ANALYSIS_LOG("fail to read new major version");
      return UPGRADE_ERR_READ_PATCH_VERSION;
    case VERSION_KEY_MINOR:
      ANALYSIS_LOG("fail to read new minor version");
      return UPGRADE_ERR_READ_PATCH_VERSION;
    case VERSION_KEY_BUILD_PHASE:
      ANALYSIS_LOG("fail to read new build phase");
      return UPGRADE_ERR_READ_PATCH_VERSION;
    case VERSION_KEY_BUILD_NUMBER:
      ANALYSIS_LOG("fail to read new build number");
      return UPGRADE_ERR_READ_PATCH_VERSION;
    case VERSION_KEY_EXTRACT_SIZE:
      ANALYSIS_LOG("fail to get patch size");
      return UPGRADE_ERR_READ_PATCH_VERSION;
  }
  if (std::strtol(patch->majorVersion, nullptr, 10) == 0 || std::strtol(patch->buildNumber, nullptr, 10) == 0) {
    ANALYSIS_LOG("buildnumber or major version == 0");
    return UPGRADE_ERR_READ_PATCH_VERSION;
  }
  return UPGRADE_SUCCESS;
}

// Whether the patch is meant for this appliance: 0 or the result code.
int CheckPatchFitsSystem(const VersionFile &running, const VersionFile &patch) {
  long runningMajor = std::strtol(running.majorVersion, nullptr, 10);
  // A major version below 2 on either side is refused as code 13 before any build is compared.
  if (std::strtol(patch.majorVersion, nullptr, 10) < kLowestMajorVersion || runningMajor < kLowestMajorVersion) {
    syslog(LOG_ERR, "%s:%d orgMajorVersion=%ld", "updater", __LINE__, runningMajor);
    return UPGRADE_ERR_PATCH;
  }
  long runningBuild = std::strtol(running.buildNumber, nullptr, 10);
  long patchBuild = std::strtol(patch.buildNumber, nullptr, 10);
  // Only a strictly newer build passes: running 284 with patch 284 gives code 10.
  if (patchBuild <= runningBuild) {
    ANALYSIS_LOG("orgBuildNumber = %ld, newBuildNumber=%ld", runningBuild, patchBuild);
    return UPGRADE_ERR_VERSION;
  }
  // An empty model on either side is refused outright; otherwise case is ignored and at most 32
  // characters are compared, so "VELTRION_..." matches "veltrion_...". A mismatch is code 12.
  if (running.unique[0] == '\0' || patch.unique[0] == '\0' ||
      strncasecmp(running.unique, patch.unique, kModelLength) != 0) {
    ANALYSIS_LOG("szOrgCompany = [%s], szNewCompany=[%s]", running.unique, patch.unique);
    return UPGRADE_ERR_COMPANY;
  }
  return UPGRADE_SUCCESS;
}

// The flags that depend on the running build and model.
void SetBuildFlags(const VersionFile &running, int runningBuild) {
  // gRecoverFISDir is set here only for build 284 with gIsVondel on that one model, and never
  // cleared here.
  if (runningBuild == kRepairedDirectoryBuild && gIsVondel &&
      strncasecmp(running.unique, kRepairedDirectoryModel, kModelLength) == 0)
    gRecoverFISDir = 1;
  // Build 350 clears gMtdDriverBuffer; build 351 leaves it as it was.
  if (runningBuild <= kLastBuildWithoutDriverBuffer) gMtdDriverBuffer = 0;
}

// Room to unpack the patch: 0 or the result code. Only a measured shortage
// tells the user to make room; a size that cannot be had is no advice.
int CheckRoomForPatch(const VersionFile &patch) {
  // An extractsize that is no number reads as 0 kilobytes, so only the 10240-kilobyte spare is
  // asked for.
  int room = CheckSystemPartitionSize(std::strtoll(patch.extractSize, nullptr, 10));
  if (room == 1) return UPGRADE_SUCCESS;
  // room is -1 when the size query failed: still code 16, but the user gets no message.
  if (room == 0)
    UPDTSetExtraMessage(
        "System volume is insufficient to extract upgrade patch, please backup all files and restore to factory "
        "default.");
  return UPGRADE_ERR_NO_SPACE;
}

}  // namespace

int ErrUPDTIAnalyze_WholeSystem(void) {
  std::string patchVersionFile = UPDTPatchFilePath("VERSION");
  // Checked first, so a missing patch gives code 7 even when the running system could not be read.
  if (!PatchVersionFileIsSound(patchVersionFile)) {
    ANALYSIS_LOG("the file [%s]", patchVersionFile.c_str());
    return UPGRADE_ERR_READ_PATCH_VERSION;
  }
  VersionFile running, patch;
  if (int error = ReadRunningSystem(&running)) return error;
  if (int error = ReadPatch(patchVersionFile, &patch)) return error;
  if (int error = CheckPatchFitsSystem(running, patch)) return error;

  int runningBuild = static_cast<int>(std::strtol(running.buildNumber, nullptr, 10));
  // Runs only after the fit checks, so a refused patch never reaches the single-disk preparation.
  if (int error = UPDTPrepareEarlySingleDiskModel(running.unique, runningBuild)) return error;
  // The flags are set before the room check, so a refusal with code 16 still leaves them changed.
  SetBuildFlags(running, runningBuild);
  if (int error = CheckRoomForPatch(patch)) return error;
  // In the ramdisk gUpdateFlags keep whatever they held.
  if (!gRamdisk) UPDTInitUpdateFlags(runningBuild);

  char line[160];
  // Cut to fit 160 bytes by snprintf; e.g. "Upgrade from version 2.3.GM.284 to version
  // 2.3.GM.900".
  std::snprintf(line, sizeof line, "Upgrade from version %s.%s.%s.%s to version %s.%s.%s.%s", running.majorVersion,
                running.minorVersion, running.buildPhase, running.buildNumber, patch.majorVersion, patch.minorVersion,
                patch.buildPhase, patch.buildNumber);
  UPDTLogAppend(line);
  return UPGRADE_SUCCESS;
}
