/*
 * Frees each node of a user list and its name, leaving *head null.
 */
#include <cstdlib>

#include "velt/account.h"

void VELTLocalUserInfoFree(VELTLOCALUSERINFO **head) {
  if (head == nullptr) return;
  while (*head != nullptr) {
    VELTLOCALUSERINFO *next = (*head)->pNext;
    free((*head)->szName);
    free(*head);
    *head = next;
  }
}
