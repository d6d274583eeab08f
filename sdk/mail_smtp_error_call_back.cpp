/*
 * Records a failed mail send twice, as a system-log event and as a syslog error; only the syslog
 * text prints a null message as empty.
 */
#include <syslog.h>

#include "velt/log.h"
#include "velt/mail.h"

constexpr const char *kSource = "mail_smtp_error_call_back";

void MailSmtpErrorCallBack(const char *message) {
  VELTLogSet(VELT_LOG_SYSTEM, 3, VELT_MAIL_FAILED_EVENT, message, "", "", "");
  syslog(LOG_ERR, "%s (%d) Failed to send email. (%s)", kSource, __LINE__, message != nullptr ? message : "");
}
