#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include "autoblock_internal.h"
#include "velt/log.h"
#include "velt/mail.h"
#include "vlib/error.h"
#include "vlib/str.h"
#include "vlib/szhash.h"

constexpr const char *kSource = "autoblock_ip_add";

namespace {

constexpr int kSecondsPerDay = 86400;

// ctime of the block without its line end.
std::string BlockTimeText(time_t now) {
  char text[32] = "00:00:00";
  char *formatted = ctime_r(&now, text);
  if (formatted == nullptr || VLIBStrTrimSpace(text, nullptr) < 0) {
    syslog(LOG_ERR, "%s:%d VLIBStrTrimSpace() failed! szInput[%s], velterr=[0x%04X]", kSource, __LINE__, text,
           VLIBErrGet());
    return "00:00:00";
  }
  return text;
}

// The event of a newly blocked address and, with notification on, its mail.
void Announce(const char *addressText, time_t now, const VELTAUTOBLOCKCONF &conf) {
  std::string blockTime = BlockTimeText(now);
  VELTLogSet(VELT_LOG_SYSTEM, 2, VELT_AUTOBLOCK_EVENT, addressText, blockTime.c_str(), "", "");
  if (conf.notify == 0) return;
  VLIBSZHASH *placeholders = VLIBSzHashAlloc(VLIB_SZHASH_MIN_HEAP);
  if (placeholders == nullptr) return;
  if (VLIBSzHashSetValue(&placeholders, "%AUTOBLOCK_TIME%", blockTime.c_str()) >= 0 &&
      VLIBSzHashSetValue(&placeholders, "%CLIENT_IP%", addressText) >= 0 &&
      VLIBSzHashSetValue(&placeholders, "%AUTOBLOCK_ATTEMPTS%", std::to_string(conf.attempts).c_str()) >= 0 &&
      VLIBSzHashSetValue(&placeholders, "%AUTOBLOCK_ATTEMPT_MIN%", std::to_string(conf.attemptMin).c_str()) >= 0)
    VELTMailSendByTag("AutoBlockAdd", &placeholders);
  VLIBSzHashFree(placeholders);
}

// Writes the new list into the open temporary file: the live records of the
// old list but the address's, then the address. 1 when the address is newly
// blocked, 0 when it was listed, -1 on failure.
int WriteList(int temporary, uint32_t address, time_t now, const VELTAUTOBLOCKCONF &conf) {
  struct stat status {};
  if (stat(VELT_AUTOBLOCK_LIST, &status) != 0 && errno != ENOENT)
    syslog(LOG_ERR, "%s:%d Fail to stat [%s], errno=[%d/%m]", kSource, __LINE__, VELT_AUTOBLOCK_LIST, errno);
  int isNew = 1;
  if (status.st_size > 0) {
    AutoBlockMmapCtx walk{};
    walk.protection = PROT_READ;
    walk.mapFlags = MAP_SHARED;
    walk.kind = AUTOBLOCK_KIND_COPY_UNLESS_IP;
    walk.lockOperation = LOCK_EX | LOCK_NB;
    walk.openFlags = O_RDONLY;
    walk.size = status.st_size > INT32_MAX ? INT32_MAX : static_cast<int>(status.st_size);
    walk.now = static_cast<uint32_t>(now);
    walk.expiry = static_cast<uint32_t>(conf.expiredDays) * kSecondsPerDay;
    walk.path = VELT_AUTOBLOCK_LIST;
    isNew = AutoBlockIMmapProcess(&walk, temporary, &address);
    if (isNew < 0) {
      syslog(LOG_ERR, "%s:%d AutoBlockIMmapProcess() failed, velterr=[0x%04X]", kSource, __LINE__, VLIBErrGet());
      return -1;
    }
  }
  AutoBlockRecord added{static_cast<uint32_t>(now), address};
  if (AutoBlockIRecordCopy(temporary, &added) != AUTOBLOCK_VISIT_ON || fsync(temporary) != 0) {
    VLIBErrSet(VLIB_ERR_WRITE, kSource, __LINE__);
    return -1;
  }
  return isNew;
}

// Steps of an add under the adders' lock: -1, or as WriteList.
int Replace(uint32_t address, time_t now, VELTAUTOBLOCKCONF *conf) {
  // Owner-writable, readable by the services that enforce the list, whatever
  // the caller's umask.
  int temporary = open(VELT_AUTOBLOCK_LIST_TEMPORARY, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (temporary < 0 || fchmod(temporary, 0644) != 0) {
    syslog(LOG_ERR, "%s:%d Fail to open [%s], errno=[%d/%m]", kSource, __LINE__, VELT_AUTOBLOCK_LIST_TEMPORARY, errno);
    if (temporary >= 0) close(temporary);
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  int isNew = -1;
  if (VELTAutoBlockConfGet(conf) != 0) {
    syslog(LOG_ERR, "%s:%d Fail to get original auto block configuration from /etc/veltinfo.conf, velterr=[0x%04X]",
           kSource, __LINE__, VLIBErrGet());
  } else {
    isNew = WriteList(temporary, address, now, *conf);
  }
  if (close(temporary) != 0 && isNew >= 0) {
    VLIBErrSet(VLIB_ERR_WRITE, kSource, __LINE__);
    isNew = -1;
  }
  if (isNew >= 0 && rename(VELT_AUTOBLOCK_LIST_TEMPORARY, VELT_AUTOBLOCK_LIST) != 0) {
    VLIBErrSet(VLIB_ERR_RENAME, kSource, __LINE__);
    isNew = -1;
  }
  if (isNew < 0) unlink(VELT_AUTOBLOCK_LIST_TEMPORARY);
  return isNew;
}

}  // namespace

int VELTAutoBlockIPAdd(const char *addressText) {
  time_t now = time(nullptr);
  if (addressText == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  in_addr parsed{};
  // 0.0.0.0 would be stored as an empty slot: refused as no address.
  if (inet_aton(addressText, &parsed) == 0 || parsed.s_addr == 0) {
    VLIBErrSet(VLIB_ERR_NOT_IPV4, kSource, __LINE__);
    return -1;
  }
  int addersLock = AutoBlockIAddersLock();
  if (addersLock < 0) return -1;
  VELTAUTOBLOCKCONF conf{};
  int isNew = Replace(parsed.s_addr, now, &conf);
  AutoBlockIAddersUnlock(addersLock);
  if (isNew < 0) return -1;
  // inet_aton reads "1.2.3.4\n..." as 1.2.3.4: the event and the mail show
  // the address as stored, never the caller's text.
  if (isNew == 1) Announce(inet_ntoa(parsed), now, conf);
  return 0;
}
