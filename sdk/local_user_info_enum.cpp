/*
 * Lists the local users in the password store's name database as a heap-allocated singly linked
 * list, under a shared password lock. WalkLocalUsers appends a node after a stack dummy for each
 * record ParseLocalUser accepts, and VELTLocalUserInfoEnum then detaches the list from the dummy.
 * On any failure, in the walk or when the session finishes, the partial list is freed and -1
 * returned; otherwise the count, with *head at the first node or null for none.
 */
#include <cstdlib>
#include <cstring>
#include <string>

#include "account_session.h"
#include "velt/account.h"
#include "vlib/error.h"
#include "vlib/lock.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// The uid and gid of a passwd text "name:password:uid:gid:..." into node;
// false for a text with fewer than four ':' or a user not to list (system
// users, and the guest without guest support).
bool ParseLocalUser(const std::string &text, bool guest, VELTLOCALUSERINFO *node) {
  // For example, "bob:x:1001:100:..." gives colons at 3, 5, 10 and 14, so the uid is read from
  // offset 6 (1001) and the gid from offset 11 (100).
  size_t colons[4];
  size_t at = 0;
  for (size_t &colon : colons) {
    colon = text.find(':', at);
    if (colon == std::string::npos) return false;
    at = colon + 1;
  }
  node->uid = atoi(text.c_str() + colons[1] + 1);
  node->gid = atoi(text.c_str() + colons[2] + 1);
  if (node->uid < VELT_USER_UID_FIRST || (!guest && node->uid == VELT_USER_UID_GUEST)) return false;
  return true;
}

// Walks the name records onto the list behind tail; the count or -1.
int WalkLocalUsers(VELTBDB *names, VELTLOCALUSERINFO *tail) {
  bool guest = VELTGuestSupportGet() == 1;
  void *key = nullptr, *value = nullptr;
  int keySize = 0, valueSize = 0, count = 0;
  VELTBDbCursorSetType(names, VELT_BDB_FIRST);
  while (VELTBDbCursorGet(names, 1, &key, &keySize, &value, &valueSize) == 0) {
    // Advancing before the checks keeps each continue below moving on to the next record.
    VELTBDbCursorSetType(names, VELT_BDB_NEXT);
    if (memchr(key, '\\', static_cast<size_t>(keySize)) != nullptr) continue;
    std::string text(static_cast<const char *>(value), strnlen(static_cast<const char *>(value), valueSize));
    VELTLOCALUSERINFO parsed{};
    if (!ParseLocalUser(text, guest, &parsed)) continue;
    auto *node = static_cast<VELTLOCALUSERINFO *>(calloc(1, sizeof(VELTLOCALUSERINFO)));
    char *name = strndup(text.c_str(), text.find(':'));
    if (node == nullptr || name == nullptr) {
      free(node);
      free(name);
      VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
      count = -1;
      break;
    }
    *node = {parsed.uid, parsed.gid, name, nullptr};
    tail->pNext = node;
    tail = node;
    ++count;
  }
  // Only VLIB_ERR_END_OF_RECORDS marks a walk that reached the end; any other stop of the cursor
  // makes the count -1.
  if (count >= 0 && VLIBErrGet() != VLIB_ERR_END_OF_RECORDS) {
    VLIBErrSet(VLIB_ERR_ENUMERATION, kSource, __LINE__);
    count = -1;
  }
  free(key);
  free(value);
  return count;
}

}  // namespace

int VELTLocalUserInfoEnum(VELTLOCALUSERINFO **head) {
  if (head == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  *head = nullptr;
  AccountSession session(VLIB_LOCK_PW | VLIB_LOCK_SHARED);
  if (!session.ok()) return session.Finish(-1);
  // The dummy only anchors the list; its pNext is the first real node.
  VELTLOCALUSERINFO dummy{};
  int count = WalkLocalUsers(session.store()->pPWDName, &dummy);
  if (count < 0) {
    VELTLocalUserInfoFree(&dummy.pNext);
  } else {
    *head = dummy.pNext;
  }
  count = session.Finish(count < 0 ? -1 : count);
  if (count < 0) VELTLocalUserInfoFree(head);
  return count;
}
