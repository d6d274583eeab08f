// The account calls the store tests make again and again: a new local user
// with a fixed password, a rename of a stored user and a new description.
#pragma once

#include "velt/account.h"

inline int CreateUser(const char *name) {
  VELTUSER *user = nullptr;
  int result = VELTUserAlloc(&user, name, "password", -1, -1, "", nullptr, nullptr, -1, 0, "", 0) == 0
                   ? VELTUserSet(nullptr, user)
                   : -1;
  VELTUserFree(user);
  return result;
}

// The rename may give the user another uid too (-1: the stored one).
inline int RenameUser(const char *from, const char *to, int uid = -1) {
  VELTUSER *user = nullptr;
  if (VELTUserGet(from, &user) != 0) return -1;
  user->szName = const_cast<char *>(to);
  if (uid != -1) user->uid = uid;
  int result = VELTUserSet(from, user);
  VELTUserFree(user);
  return result;
}

inline int DescribeUser(const char *name, const char *description) {
  VELTUSER *user = nullptr;
  if (VELTUserGet(name, &user) != 0) return -1;
  user->szDesc = const_cast<char *>(description);
  int result = VELTUserSet(name, user);
  VELTUserFree(user);
  return result;
}
