/*
 * Releases every string a VELTSMTP record owns and both of its address lists, then nulls those
 * pointers, so a second call on the same record frees nothing twice.
 */
#include <cstdlib>
#include <initializer_list>

#include "veltsmtp/veltsmtp.h"

namespace {

void FreeList(MailAddrNode *node) {
  while (node != nullptr) {
    // Taken before the node is freed, since its memory cannot be read afterwards.
    MailAddrNode *next = node->next;
    std::free(node->name);
    std::free(node->address);
    std::free(node);
    node = next;
  }
}

}  // namespace

extern "C" void VELTSMTPFreeVELTSMTP(VELTSMTP *mail) {
  if (mail == nullptr) return;
  for (char **text : {&mail->server, &mail->user, &mail->password, &mail->subject, &mail->body, &mail->headers}) {
    std::free(*text);
    *text = nullptr;
  }
  FreeList(mail->to);
  FreeList(mail->from);
  mail->to = mail->from = nullptr;
}
