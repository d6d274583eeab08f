// Notification mails and the DDNS account they show.
//
// A program names a mail tag of the template file of the configured language
// ("/usr/velt/veltman/webman/texts/<lang>/mails": "[tag]" header lines, each
// followed by a "Subject:" line and the body) and gives values for the
// placeholders of its text. A child process reads the SMTP settings of
// "/etc/veltinfo.conf", fills in the standard and the caller's placeholders,
// splits subject and body and hands the mail to the appliance's mail library
// "/lib/libveltsmtp.so", which it loads at run time.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "veltsmtp/veltsmtp.h"

struct VLIBSZHASH;

inline constexpr const char *VELT_MAIL_LIBRARY = VELTSMTP_LIBRARY_PATH;
inline constexpr const char *VELT_MAIL_TEMPLATES = "/usr/velt/veltman/webman/texts/";
inline constexpr const char *VELT_DDNS_CONF = "/etc/ddns.conf";
// The system event of a mail that could not be sent.
inline constexpr unsigned VELT_MAIL_FAILED_EVENT = 0x11100800;

// The SMTP settings; the strings are heap copies (MailSettingFree).
struct VELTMAILSETTING {
  char *server;    // "eventsmtp"
  int port;        // "eventport", 25 when absent or 0
  int auth;        // "eventauth" is "yes" (any case)
  char *user;      // "eventuser"
  char *password;  // "eventpass"
  int ssl;         // "eventusessl" is "yes" (any case)
  char *mail1;     // "eventmail1": first address and the sender
  char *mail2;     // "eventmail2"
};

// One DDNS account of "/etc/ddns.conf"; NUL-terminated copies cut to size.
struct VELTDDNSCONF {
  char section[16];
  char hostname[128];
  char username[128];
  char passwd[128];
};

// Starts the child that sends the mail of tag with the placeholders of
// *placeholders (may be NULL) filled in: to recipient (NULL: the configured
// addresses), with settings (NULL: read by the child). The child's process
// id at once (the caller does not wait), 0 when tag is NULL or empty, -1
// when no child started.
int VELTMailSendMessage(const char *tag, VLIBSZHASH **placeholders, const char *recipient, VELTMAILSETTING *settings);
// VELTMailSendMessage to the configured addresses.
int VELTMailSendByTag(const char *tag, VLIBSZHASH **placeholders);
// VELTMailSendMessage to recipient only.
int VELTMailSendByTagTo(const char *tag, VLIBSZHASH **placeholders, const char *recipient);
// Records a failed mail: system event 0x11100800 with message, and syslog.
void MailSmtpErrorCallBack(const char *message);
// Reads the settings (no lock). 0 or -1 (nothing kept).
int VELTMailGet(VELTMAILSETTING *settings);
// Frees the five strings and sets them to NULL.
void MailSettingFree(VELTMAILSETTING *settings);
// Fills the mail record from the settings: server, port, auth (user and
// password only with auth), ssl, the sender node (senderName and mail1, or
// recipient when mail1 is empty) and the recipients (recipient alone, else
// mail2 then mail1). Every block comes from allocate, so that the mail
// library can free it with its own free. 0 or -1.
int MailFillSmtpStruct(VELTSMTP *mail, const VELTMAILSETTING *settings, const char *senderName, const char *recipient,
                       void *(*allocate)(size_t) = std::malloc);
// The subject and body of the mail of tag in the template file of language,
// placeholders filled in. 0 or -1.
int VELTMailReadByTagAndConvert(const char *language, const char *tag, char *subject, int subjectSize, char *body,
                                int bodySize, VLIBSZHASH **placeholders);
// Adds the standard placeholders to *placeholders and replaces every
// placeholder of it in file. 0 or -1.
int MailContentConvert(const char *file, VLIBSZHASH **placeholders);
// Reads the account of section of "/etc/ddns.conf": 1 when it gave
// hostname, username and passwd, 0 when the section holds no key or is
// absent, -1 when one of the three is missing or on failure.
int VELTDDNSConfigGet(const char *section, VELTDDNSCONF *account);
