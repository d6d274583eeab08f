/*
 * Holds one account call's locks and store. The constructor locks with a 5-second wait, starts an
 * AccountChangeScope when the request is an account change, and opens the store only if that
 * scope's completion succeeded. Finish closes the store and unlocks, restoring the saved error
 * code when result reports failure.
 */
#include "account_session.h"

#include "vlib/error.h"
#include "vlib/lock.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {
constexpr int kAccountLockSeconds = 5;
constexpr int kAccountLocks = VLIB_LOCK_PW | VLIB_LOCK_GR | VLIB_LOCK_SMB;

bool IsAccountChange(int lockRequest) {
  // All three locks and the exclusive mode are needed, so a shared request or one without the
  // Samba lock is no account change.
  return (lockRequest & kAccountLocks) == kAccountLocks && (lockRequest & VLIB_LOCK_MODE_MASK) == VLIB_LOCK_EXCLUSIVE;
}
}  // namespace

AccountSession::AccountSession(int lockRequest, bool openStore) : lockBits_(lockRequest & ~VLIB_LOCK_MODE_MASK) {
  if (ErrVLIBFileLock(lockRequest, kAccountLockSeconds) != 0) {
    VLIBErrSet(VLIB_ERR_LOCK, kSource, __LINE__);
    return;
  }
  locked_ = true;
  if (IsAccountChange(lockRequest)) {
    change_.emplace();
    if (change_->completion() != 0) return;
  }
  if (openStore) {
    store_ = VELTUserDBOpen();
    if (store_ == nullptr) {
      VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
      return;
    }
  }
  ok_ = true;
}

AccountSession::~AccountSession() { Finish(0); }

void AccountSession::CloseStore() {
  if (store_ != nullptr) VELTUserDBClose(store_);
  store_ = nullptr;
}

int AccountSession::Finish(int result) {
  CloseStore();
  if (!locked_) return result;
  locked_ = false;
  change_.reset();
  VLIBERRCODE code = VLIBErrGet();
  if (VLIBFileUnlock(lockBits_) != 0) {
    VLIBErrSet(VLIB_ERR_UNLOCK, kSource, __LINE__);
    return -1;
  }
  if (result != 0) VLIBErrSetCode(code);
  return result;
}
