/*
 * Splits text at its first "Subject:" line, returning -1 when there is none or no newline follows
 * it. Subject gets the rest of that line, and body gets the text before it joined to what follows
 * the line's run of CR, LF and spaces.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "mail_internal.h"

int MailISplitSubject(const char *text, char *subject, int subjectSize, char *body, int bodySize) {
  const char *start = std::strstr(text, "Subject:");
  const char *lineEnd = start != nullptr ? std::strchr(start, '\n') : nullptr;
  if (lineEnd == nullptr) return -1;
  // The 8 skipped characters are "Subject:", so "Subject: Hi\n" gives " Hi" with its leading
  // space.
  std::string line(start + 8, lineEnd);
  std::snprintf(subject, subjectSize, "%s", line.c_str());
  const char *rest = lineEnd + std::strspn(lineEnd, "\r\n ");
  std::string content = std::string(text, start) + rest;
  std::snprintf(body, bodySize, "%s", content.c_str());
  return 0;
}
