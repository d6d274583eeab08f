#include "velt/mail.h"

// Like sending by tag, but addressed to recipient instead of the configured addresses.
int VELTMailSendByTagTo(const char *tag, VLIBSZHASH **placeholders, const char *recipient) {
  return VELTMailSendMessage(tag, placeholders, recipient, nullptr);
}
