// One account call's hold on the locks and the default user store: taken in
// the constructor, given back by Finish (or the destructor on an early
// return). An unlock that fails turns any result into -1 with 0x0500. A
// call that takes the user, group and Samba locks exclusively is an account
// change: before it opens the store it completes the renames a killed
// change left behind (see account_rename_record.h).
#pragma once

#include <optional>

#include "account_rename_record.h"
#include "velt/user.h"

class AccountSession {
 public:
  // Takes the lock request (5 s) and, when openStore, the default store.
  // ok() is false with 0x0400 or 0x0900 set when either failed.
  AccountSession(int lockRequest, bool openStore = true);
  ~AccountSession();
  AccountSession(const AccountSession &) = delete;
  AccountSession &operator=(const AccountSession &) = delete;

  bool ok() const { return ok_; }
  VELTUSERDB *store() const { return store_; }
  // Closes the store early (before steps that open it again).
  void CloseStore();
  // Closes the store and unlocks; result, or -1 when the unlock failed.
  int Finish(int result);

 private:
  int lockBits_ = 0;
  bool locked_ = false;
  bool ok_ = false;
  std::optional<AccountChangeScope> change_;
  VELTUSERDB *store_ = nullptr;
};
