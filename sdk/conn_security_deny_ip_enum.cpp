/*
 * Appends to an existing list the addresses named in hosts.deny. For each line that is not a
 * comment or empty, the text between its first and second colon is trimmed and kept only if it is
 * an IP address. Returns the list's count after the appends, which includes entries it held
 * before, or -1.
 */
#include <errno.h>
#include <syslog.h>

#include <cstdio>
#include <cstring>

#include "velt/ftp.h"
#include "velt/net.h"
#include "vlib/error.h"
#include "vlib/str.h"
#include "vlib/szlist.h"

constexpr const char *kSource = "ConnSecurityDenyIPEnum";

int ConnSecurityDenyIPEnum(VLIBSZLIST **addresses) {
  // The caller must pass a list it has already allocated.
  if (addresses == nullptr || *addresses == nullptr) return -1;
  std::FILE *input = std::fopen(VELT_HOSTS_DENY, "re");
  if (input == nullptr) {
    syslog(LOG_ERR, "%s: %s(%d) - fopen(%s) failed!! err=[%s]\n", "conn_security_deny_ip_enum", kSource, __LINE__,
           VELT_HOSTS_DENY, std::strerror(errno));
    return -1;
  }
  char piece[1024];
  int result = 0;
  while (result == 0 && std::fgets(piece, sizeof piece, input) != nullptr) {
    if (piece[0] == '#' || piece[0] == '\n') continue;
    char *field = std::strchr(piece, ':');
    if (field == nullptr) continue;
    ++field;
    field[std::strcspn(field, ":")] = '\0';
    VLIBStrTrimSpace(field, nullptr);
    if (VELTNetIsIPAddr(field) != 1) continue;
    if (VLIBSzListPush(addresses, field) < 0) {
      syslog(LOG_ERR, "%s: %s(%d) - VLIBSzListPush(%s) failed!! err=[%d]\n", "conn_security_deny_ip_enum", kSource,
             __LINE__, VELT_HOSTS_DENY, VLIBErrGet());
      result = -1;
    }
  }
  std::fclose(input);
  return result == 0 ? (*addresses)->count : -1;
}
