/*
 * Fills an SMTP record from mail settings, allocating every string and node with the caller's
 * allocator so the mail library can free them. The sender is mail1, or else the recipient. The To
 * list is the recipient alone, or mail1 with mail2 pushed in front when no recipient is given.
 * Failed string copies leave null fields, and the final completeness check turns them into -1. A
 * partly filled record is left for the caller to release.
 */
#include <syslog.h>

#include <cstring>
#include <initializer_list>

#include "velt/mail.h"

constexpr const char *kSource = "mail_fill_smtp_struct";

namespace {

char *Copy(const char *text, void *(*allocate)(size_t)) {
  // A null text is copied as the empty string, so null is returned only when allocation fails.
  if (text == nullptr) text = "";
  size_t size = std::strlen(text) + 1;
  auto *copy = static_cast<char *>(allocate(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

// A node for address (and name); NULL when memory fails.
MailAddrNode *Node(const char *name, const char *address, void *(*allocate)(size_t)) {
  auto *node = static_cast<MailAddrNode *>(allocate(sizeof(MailAddrNode)));
  if (node == nullptr) return nullptr;
  std::memset(node, 0, sizeof *node);
  node->address = Copy(address, allocate);
  node->name = name != nullptr ? Copy(name, allocate) : nullptr;
  // A node whose copy failed stays in the record (the mail library frees
  // it) and makes the fill fail.
  return node;
}

bool Filled(const char *text) { return text != nullptr && text[0] != '\0'; }

}  // namespace

int MailFillSmtpStruct(VELTSMTP *mail, const VELTMAILSETTING *settings, const char *senderName, const char *recipient,
                       void *(*allocate)(size_t)) {
  if (mail == nullptr || settings == nullptr || senderName == nullptr || allocate == nullptr) {
    syslog(LOG_ERR, "%s (%d) Bad parameter.", kSource, __LINE__);
    return -1;
  }
  if (!Filled(settings->server)) {
    syslog(LOG_ERR, "%s (%d) SMTP server can't be empty.", kSource, __LINE__);
    return -1;
  }
  mail->server = Copy(settings->server, allocate);
  mail->port = settings->port;
  mail->auth = settings->auth != 0 ? 1 : 0;
  if (mail->auth != 0) {
    mail->user = Copy(settings->user, allocate);
    mail->password = Copy(settings->password, allocate);
  }
  mail->ssl = settings->ssl;
  // With mail1 empty and a recipient set, the recipient becomes the sender. When both are empty,
  // from stays null and the caller must check it.
  const char *sender = Filled(settings->mail1) ? settings->mail1 : Filled(recipient) ? recipient : nullptr;
  if (sender != nullptr && (mail->from = Node(senderName, sender, allocate)) == nullptr) {
    syslog(LOG_ERR, "%s (%d) Failed to malloc pFrom.", kSource, __LINE__);
    return -1;
  }
  const char *first = Filled(recipient) ? recipient : Filled(settings->mail1) ? settings->mail1 : nullptr;
  if (first != nullptr && (mail->to = Node(nullptr, first, allocate)) == nullptr) {
    syslog(LOG_ERR, "%s (%d) Failed to malloc pTo.", kSource, __LINE__);
    return -1;
  }
  if (!Filled(recipient) && first != nullptr && Filled(settings->mail2)) {
    MailAddrNode *second = Node(nullptr, settings->mail2, allocate);
    if (second == nullptr) {
      syslog(LOG_ERR, "%s (%d) Failed to calloc().", kSource, __LINE__);
      return -1;
    }
    // mail2 goes in front, so the list reads mail2 then mail1.
    second->next = mail->to;
    mail->to = second;
  }
  bool complete = mail->server != nullptr && (mail->auth == 0 || (mail->user != nullptr && mail->password != nullptr));
  // Checks from, the first To node and a possible second one. Only from also needs its name copy.
  for (const MailAddrNode *node : {mail->from, mail->to, mail->to != nullptr ? mail->to->next : nullptr})
    complete =
        complete && (node == nullptr || (node->address != nullptr && (node != mail->from || node->name != nullptr)));
  return complete ? 0 : -1;
}
