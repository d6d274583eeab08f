#include "velt/mail.h"

// Sends the tag's mail to the configured addresses from a forked child.
int VELTMailSendByTag(const char *tag, VLIBSZHASH **placeholders) {
  return VELTMailSendMessage(tag, placeholders, nullptr, nullptr);
}
