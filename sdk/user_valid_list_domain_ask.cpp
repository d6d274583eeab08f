/*
 * Gathers the domain facts the valid-list filter needs: the keys of accounts being renamed, and
 * whether the machine is a running domain member. Only when it is does it also ask whether each
 * given store awaits a domain rebuild; a null store counts as not stale.
 */
#include "account_rename_record.h"
#include "group_store_internal.h"
#include "velt/user.h"

UserValidListDomain UserValidListDomainAsk(VELTGROUPDB *groups, VELTUSERDB *users) {
  UserValidListDomain domain;
  domain.renaming = AccountRenameRecordKeys();
  char name[64];
  int member = 0, running = 0;
  domain.on = VELTSmbDomainQuery(name, sizeof name, &member, &running) == 0 && member == 1 && running == 1;
  // Off the domain every domain entry is dropped: no store's list matters.
  if (!domain.on) return domain;
  domain.groupsStale = groups != nullptr && VELTBDbDomainIsNeedToRebuild(groups->pGRPName) == 1;
  domain.usersStale = users != nullptr && VELTBDbDomainIsNeedToRebuild(users->pPWDName) == 1;
  return domain;
}
