// The identity of a mirrored text file as its sync stamp stores it.
#pragma once

#include <sys/stat.h>

#include <cstdint>

struct StoreFileIdentity {
  uint64_t device;
  uint64_t inode;
  uint64_t size;
};

inline StoreFileIdentity StoreFileIdentityOf(const struct stat &status) {
  return {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
          static_cast<uint64_t>(status.st_size)};
}
