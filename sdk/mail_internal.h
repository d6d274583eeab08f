// Shared steps of the notification mail functions.
#pragma once

#include <string>

// The host name up to its first blank, '.' or tab.
std::string MailIShortHostName();
// The key "mailfrom" of "/etc.defaults/veltinfo.conf", at most size - 1
// bytes: "Nestora" when the file cannot be read, and when the key is absent
// also absentDefault is true (else empty).
std::string MailICompanyName(int size, bool absentDefault);
// Splits a mail text at its first "Subject:" line: the rest of that line
// (leading blank included) into subject, the text without that line and the
// CR, LF and blanks after it into body, each cut to its size - 1 bytes and
// terminated. 0, or -1 when there is no "Subject:" followed by a line end.
int MailISplitSubject(const char *text, char *subject, int subjectSize, char *body, int bodySize);
