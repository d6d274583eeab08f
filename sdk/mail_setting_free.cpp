/*
 * Frees the five string fields of a mail setting and sets each to null, so a repeat call frees
 * nothing twice; a null setting is ignored.
 */
#include <cstdlib>
#include <initializer_list>

#include "velt/mail.h"

void MailSettingFree(VELTMAILSETTING *settings) {
  if (settings == nullptr) return;
  for (char **text : {&settings->server, &settings->user, &settings->password, &settings->mail1, &settings->mail2}) {
    std::free(*text);
    *text = nullptr;
  }
}
