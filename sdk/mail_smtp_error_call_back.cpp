#include <syslog.h>

#include "velt/log.h"
#include "velt/mail.h"

void MailSmtpErrorCallBack(const char *message) {
  VELTLogSet(VELT_LOG_SYSTEM, 3, VELT_MAIL_FAILED_EVENT, message, "", "", "");
  syslog(LOG_ERR, "%s (%d) Failed to send email. (%s)", "mail_smtp_error_call_back", __LINE__,
         message != nullptr ? message : "");
}
