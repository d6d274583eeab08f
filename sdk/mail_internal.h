// Shared steps of the notification mail functions.
#pragma once

#include <string>

// The host name up to its first blank, '.' or tab.
std::string MailIShortHostName();
// The key "mailfrom" of "/etc.defaults/veltinfo.conf", at most size - 1
// bytes: "Nestora" when the file cannot be read, and when the key is absent
// also absentDefault is true (else empty).
std::string MailICompanyName(int size, bool absentDefault);
