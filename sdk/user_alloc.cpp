/*
 * Builds a user record as one block: the VELTUSER header, then copies of its six texts, then one
 * final NUL byte that every null text points to. The block is grown through VELTCheckAndRealloc
 * and its size kept in cbAlloc, so a caller can pass the same record again to refill it. Texts
 * that already lie inside that block are refused, because the block may move when it grows.
 */
#include <syslog.h>

#include <cstring>

#include "velt/user.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// True only when text lies within the block's cbAlloc bytes; a null block or a null text is never
// inside.
bool PointsInto(const VELTUSER *block, const char *text) {
  auto *begin = reinterpret_cast<const char *>(block);
  return block != nullptr && text != nullptr && text >= begin && text < begin + block->cbAlloc;
}

}  // namespace

int VELTUserAlloc(VELTUSER **user, const char *name, const char *password, int uid, int gid, const char *desc,
                  const char *home, const char *shell, int expireDay, int noPasswdChange, const char *mail,
                  int privilege) {
  const char *texts[6] = {name, password, desc, home, shell, mail};
  if (user == nullptr || name == nullptr || name[0] == '\0') {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // The block may move when it grows: no argument may live in it.
  int needed = static_cast<int>(sizeof(VELTUSER)) + 1;
  for (const char *text : texts) {
    if (PointsInto(*user, text)) {
      VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
      return -1;
    }
    if (text != nullptr) needed += static_cast<int>(strlen(text)) + 1;
  }
  // A null record counts as zero bytes allocated.
  int allocated = *user == nullptr ? 0 : (*user)->cbAlloc;
  if (VELTCheckAndRealloc(reinterpret_cast<void **>(user), &allocated, needed) != 0) {
    syslog(LOG_ERR, "%s:%d VELTCheckAndRealloc failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  VELTUSER *record = *user;
  char *block = reinterpret_cast<char *>(record);
  char *next = block + sizeof(VELTUSER);
  // The last byte of the block is the extra 1 counted in needed. For example, name "admin" and
  // password "x" with the other four texts null need sizeof(VELTUSER) + 1 + 6 + 2 bytes, and the
  // four null fields all point to that one byte.
  char *empty = block + needed - 1;
  *empty = '\0';
  char *copies[6];
  for (int i = 0; i < 6; ++i) {
    if (texts[i] == nullptr) {
      copies[i] = empty;
      continue;
    }
    size_t length = strlen(texts[i]) + 1;
    memcpy(next, texts[i], length);
    copies[i] = next;
    next += length;
  }
  record->szName = copies[0];
  record->szPasswd = copies[1];
  record->uid = uid;
  record->gid = gid;
  record->szDesc = copies[2];
  record->szHome = copies[3];
  record->szShell = copies[4];
  record->expireDay = expireDay;
  record->noPasswdChange = noPasswdChange;
  record->szMail = copies[5];
  // A backslash, as in "VELTDOM\dom0", marks a domain user; any other name is local.
  record->type = strchr(name, '\\') != nullptr ? VELT_USER_DOMAIN : VELT_USER_LOCAL;
  record->privilege = privilege;
  // The size VELTCheckAndRealloc reported is stored here, and PointsInto and the next call both
  // read it.
  record->cbAlloc = allocated;
  return 0;
}
