/*
 * Removes from the hosts.deny file each line whose address field is in the given list. The file is
 * copied to a temporary one without those lines, and the copy is renamed over the original. The
 * addresses go into a hash set first, so each line costs one lookup, and
 * ConnSecurityIDenyLineAddress picks out each line's field. Returns the number of lines removed,
 * or -1.
 */
#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ftp_internal.h"
#include "velt/ftp.h"
#include "vlib/error.h"
#include "vlib/str.h"
#include "vlib/szhash.h"
#include "vlib/szlist.h"

constexpr const char *kSource = "conn_security_deny_ip_delete";

int ConnSecurityDenyIPDelete(VLIBSZLIST *addresses) {
  if (addresses == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // Sized at 16 slots per address plus one, so an empty list still gets a table of 16.
  VLIBSZHASH *wanted = VLIBSzHashAlloc(16 * (addresses->count + 1));
  for (int i = 0; wanted != nullptr && i < addresses->count; ++i)
    if (VLIBSzHashSetValue(&wanted, SzVLIBSzListGet(addresses, i), "") < 0) {
      VLIBSzHashFree(wanted);
      wanted = nullptr;
    }
  if (wanted == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  std::FILE *input = std::fopen(VELT_HOSTS_DENY, "re");
  std::FILE *output = input == nullptr ? nullptr : std::fopen(VELT_HOSTS_DENY_TEMPORARY, "we");
  if (output == nullptr) {
    if (input != nullptr) std::fclose(input);
    VLIBSzHashFree(wanted);
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  int removed = 0;
  char *line = nullptr;
  size_t capacity = 0;
  // A failed write sets removed to -1, which ends the loop and keeps the original file.
  while (removed >= 0 && getline(&line, &capacity, input) >= 0) {
    std::string address = ConnSecurityIDenyLineAddress(line);
    if (!address.empty() && SzVLIBSzHashGetValue(wanted, address.c_str()) != nullptr) {
      ++removed;
    } else if (std::fputs(line, output) == EOF) {
      syslog(LOG_ERR, "%s:%d fputs(szBuf, pfStreamOut) failed; [szBuf] == [%s]", kSource, __LINE__, line);
      VLIBErrSet(VLIB_ERR_WRITE, kSource, __LINE__);
      removed = -1;
    }
  }
  // A read error would drop the rest of the file: nothing is replaced then.
  if (removed >= 0 && std::ferror(input) != 0) {
    VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
    removed = -1;
  }
  std::free(line);
  std::fclose(input);
  VLIBSzHashFree(wanted);
  // The copy is flushed and synced before it is closed, so the rename installs only a fully
  // written file.
  if (std::fflush(output) != 0) {
    syslog(LOG_ERR, "%s:%d fflush(pfStreamOut) failed!", kSource, __LINE__);
    removed = -1;
  } else if (fsync(fileno(output)) != 0) {
    syslog(LOG_ERR, "%s:%d fsync(fileno(pfStreamOut)) failed!", kSource, __LINE__);
    removed = -1;
  }
  if (std::fclose(output) != 0) {
    syslog(LOG_ERR, "%s:%d fclose(pfStreamOut) failed!", kSource, __LINE__);
    removed = -1;
  }
  // With no line removed, the original is not replaced and 0 is returned.
  if (removed > 0 && rename(VELT_HOSTS_DENY_TEMPORARY, VELT_HOSTS_DENY) != 0) {
    VLIBErrSet(VLIB_ERR_RENAME, kSource, __LINE__);
    return -1;
  }
  return removed;
}
