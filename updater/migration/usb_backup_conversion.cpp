/*
 * Turns the old USB backup keys in /etc/veltinfo.conf into a local backup set named MyBackupSet,
 * and does nothing when the local backup configuration file already exists. It reads the share
 * list, falling back to all ordinary shares when the list is empty. It also reads the backup id
 * and result and derives the last backup time from the id. It then saves the set, removes the old
 * keys and moves the USB backup schedule to the local backup program. A failed read or save logs
 * and returns before the old keys are touched.
 */
#include <sys/stat.h>
#include <syslog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "migration_steps.h"
#include "velt/backup.h"
#include "velt/schedule.h"
#include "velt/share.h"
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/str.h"
#include "vlib/szlist.h"

namespace {

constexpr const char *kVeltInfo = "/etc/veltinfo.conf";
constexpr const char *kSetName = "MyBackupSet";
constexpr const char *kUsbBackupProgram = "/usr/velt/bin/veltusbbkp";
constexpr const char *kLocalBackupProgram = "/usr/velt/bin/veltlocalbkp";
constexpr int kShareNameSize = 493;

bool ReadKey(const char *file, const char *key, char *buffer, int size) {
  if (VLIBFileGetKeyValue(file, key, buffer, size, 0) >= 0) return true;
  syslog(LOG_ERR, "%s:%d VLIBFileGetKeyValue() failed!! szFile=[%s], szKey=[%s], velterr=[0x%04X]", "updater", __LINE__,
         file, key, VLIBErrGet());
  return false;
}

// A buffer from malloc that VLIBStrJoin may grow.
struct SharesBuffer {
  char *text = nullptr;
  int size = 0;
  ~SharesBuffer() { std::free(text); }
};

struct ListFree {
  void operator()(VLIBSZLIST *list) const { VLIBSzListFree(list); }
};

// The names of the ordinary shares joined with ",": the shares an old USB
// backup without its own list covered. Failures leave the buffer empty.
void JoinLocalShares(SharesBuffer &shares) {
  std::unique_ptr<VLIBSZLIST, ListFree> list(PslVLIBSzListAlloc(512));
  if (list == nullptr) {
    syslog(LOG_ERR, "%s:%d Out of memory!! size=[512]", "updater", __LINE__);
    return;
  }
  // The list is released for the enum call, which is given its address and so may change it. It is
  // then taken back, so whatever the call leaves is freed.
  VLIBSZLIST *names = list.release();
  int count = VELTShareEnum(&names, 1);
  list.reset(names);
  if (count < 0) {
    syslog(LOG_ERR, "%s:%d Fail to enum local shares!! velterr=[0x%04X]", "updater", __LINE__, VLIBErrGet());
    return;
  }
  // At least one slot is allocated, so a count of 0 still gives a valid array, with nothing
  // filled.
  std::unique_ptr<const char *[]> strings(new const char *[count > 0 ? count : 1]);
  for (int i = 0; i < count; ++i) strings[i] = SzVLIBSzListGet(names, i);
  if (VLIBStrJoin(strings.get(), count, ",", &shares.text, &shares.size) < 0) {
    syslog(LOG_ERR, "%s:%d VLIBStrJoin() failed!! velterr=[0x%04X]", "updater", __LINE__, VLIBErrGet());
    // After a failed join, the set is saved with an empty share list.
    if (shares.text != nullptr) shares.text[0] = '\0';
  }
}

// "usbbkpid" begins with the time of the last backup ("YYYYMMDDhhmmss-").
void FormatLastBackupTime(const char *id, char *time, size_t size) {
  // E.g. the id "20100312153045-x" gives "2010/03/12 15:30", and the seconds are read but dropped.
  // An empty id leaves the time empty, and fields that are not read stay 0.
  if (id[0] == '\0') return;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::sscanf(id, "%04d%02d%02d%02d%02d%02d-", &year, &month, &day, &hour, &minute, &second);
  std::snprintf(time, size, "%04d/%02d/%02d %02d:%02d", year, month, day, hour, minute);
}

void MoveSchedule() {
  VELTSCHEDULE schedule{};
  int found = VELTScheduleGet(kUsbBackupProgram, &schedule);
  if (found < 0) {
    syslog(LOG_ERR, "%s:%d Failed to get backup schedule. szCmd=[%s] errno=[0x%04X]", "updater", __LINE__,
           kUsbBackupProgram, VLIBErrGet());
    return;
  }
  // No USB backup schedule exists, so there is nothing to move.
  if (found == 0) return;
  // The schedule keeps its timing, and only its command changes, e.g. to
  // /usr/velt/bin/veltlocalbkp -a "MyBackupSet".
  std::snprintf(schedule.command, sizeof schedule.command, "%s -a \"%s\"", kLocalBackupProgram, kSetName);
  if (VELTScheduleSet(&schedule) < 0)
    syslog(LOG_ERR, "%s:%d VELTScheduleSet() failed!! szCmd=[%s], errno=[0x%04X]", "updater", __LINE__,
           schedule.command, VLIBErrGet());
  // The old schedule is removed even when the new one could not be set.
  if (VELTScheduleRemove(kUsbBackupProgram) < 0)
    syslog(LOG_ERR, "%s:%d VELTScheduleRemove() failed!! szCmd=[%s], velterr=[0x%04X]", "updater", __LINE__,
           kUsbBackupProgram, VLIBErrGet());
}

}  // namespace

void ConvertUSBBackupToLocalBackup(void) {
  struct stat status {};
  if (stat(VELT_LOCALBKP_CONF, &status) == 0) return;

  char maxShares[32] = {};
  if (!ReadKey("/etc.defaults/veltinfo.conf", "maxshares", maxShares, sizeof maxShares)) return;
  SharesBuffer shares;
  // E.g. maxshares 256 gives 256 × 493 = 126208 bytes. A zero or unparsable maxshares gives size
  // 0, no buffer, and an out-of-memory log.
  shares.size = std::atoi(maxShares) * kShareNameSize;
  if (shares.size > 0) shares.text = static_cast<char *>(std::calloc(shares.size, 1));
  if (shares.text == nullptr) {
    syslog(LOG_ERR, "%s:%d out of memory!! size=[%d]", "updater", __LINE__, shares.size);
    return;
  }
  if (!ReadKey(kVeltInfo, "usbbkpshares", shares.text, shares.size)) return;
  if (shares.text[0] == '\0') JoinLocalShares(shares);
  char id[28] = {};
  char result[64] = {};
  if (!ReadKey(kVeltInfo, "usbbkpid", id, sizeof id) || !ReadKey(kVeltInfo, "usbbkpresult", result, sizeof result))
    return;
  char lastTime[17] = {};
  FormatLastBackupTime(id, lastTime, sizeof lastTime);

  char setName[] = "MyBackupSet";
  char destShare[] = "usbbackup";
  char noApps[] = "";
  VELTLOCALBKPCONF set{.dest_type = BACKUP_DEST_USBBKP,
                       .incrbkp = 0,
                       .set_name = setName,
                       .dest_id = id,
                       .dest_share = destShare,
                       .bkp_shares = shares.text,
                       .bkp_apps = noApps,
                       .last_bkp_time = lastTime,
                       .last_bkp_result = result};
  // Only after the set is saved are the three old keys removed and the schedule moved.
  if (VELTLocalBkpConfSetOne(nullptr, &set) < 0) {
    syslog(LOG_ERR, "%s:%d VELTLocalBkpConfSetOne() failed!! velterr=[0x%04X]", "updater", __LINE__, VLIBErrGet());
    return;
  }
  for (const char *key : {"usbbkpshares", "usbbkpid", "usbbkpresult"})
    if (VLIBFileSetLine(kVeltInfo, key, nullptr, 0) < 0)
      syslog(LOG_ERR, "%s:%d File to remove the line [%s]!! szFile=[%s],  velterr=[0x%04X]", "updater", __LINE__, key,
             kVeltInfo, VLIBErrGet());
  MoveSchedule();
}
