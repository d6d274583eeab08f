/*
 * Splits comma-separated text into names and filters them with UserValidListFilter. The name
 * pointers point into the strings of pieces, so pieces must outlive the filter call. For example,
 * "a,,b" passes only a and b.
 */
#include <string>
#include <vector>

#include "group_store_internal.h"
#include "velt/user.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int UserValidListFromText(const char *text, char **buffer, int *size, VELTGROUPDB *groups, VELTUSERDB *users,
                          const UserValidListDomain &domain) {
  if (text == nullptr || buffer == nullptr || size == nullptr || users == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  std::vector<std::string> pieces = GroupSplit(text, ',');
  // An empty piece is no account: it is dropped like an unknown one.
  std::vector<const char *> names;
  for (const std::string &piece : pieces)
    if (!piece.empty()) names.push_back(piece.c_str());
  // The null entry ends the list for the filter.
  names.push_back(nullptr);
  return UserValidListFilter(names.data(), buffer, size, groups, users, domain);
}
