/*
 * Returns true only when the SMB domain query succeeds and reports both member and running as 1.
 */
#include "group_store_internal.h"
#include "velt/user.h"

bool UserValidListDomainOn() {
  char domain[64];
  int member = 0, running = 0;
  return VELTSmbDomainQuery(domain, sizeof domain, &member, &running) == 0 && member == 1 && running == 1;
}
