/*
 * Produces a mail's subject and body from a language template. The section under a "[tag]" header
 * is copied into a per-process file in /tmp, MailContentConvert substitutes its placeholders, and
 * the file is read back and split at its Subject: line. A hash is allocated when the caller gives
 * none and is freed at the end. A caller's hash comes back with the standard placeholders added.
 * The temporary file is removed whenever a tag was given, whatever the outcome.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mail_internal.h"
#include "velt/mail.h"
#include "vlib/szhash.h"

constexpr const char *kSource = "mail_read_by_tag_and_convert";

namespace {

constexpr int kPathSize = 128;

// The tag of a section header line ("[tag]..." of 3 or more characters,
// line end included), or nullopt-like empty with isHeader false.
bool HeaderTag(const char *line, size_t length, std::string *tag) {
  // "[a]" is the shortest header. The tag stops at ']' or at a line end, so "[alert" gives
  // "alert".
  if (length < 3 || line[0] != '[') return false;
  *tag = std::string(line + 1, std::strcspn(line + 1, "]\r\n"));
  return true;
}

// Copies the section of tag from the template into output. 1 found, 0 not
// found, -1 when a write failed.
int CopySection(std::FILE *templateFile, std::FILE *output, const char *tag, const char *outputPath) {
  bool inside = false;
  char *line = nullptr;
  size_t capacity = 0;
  ssize_t length;
  int result = 0;
  while ((length = getline(&line, &capacity, templateFile)) >= 0) {
    std::string lineTag;
    bool header = HeaderTag(line, static_cast<size_t>(length), &lineTag);
    if (!inside) {
      // The first matching header starts the copy, and result is 1 even when the section turns out
      // empty.
      if (header && lineTag == tag) inside = true, result = 1;
      continue;
    }
    // Any following header ends the section, whether or not its tag matches.
    if (header) break;
    while (length > 0 && std::strchr("\t \r\n", line[length - 1]) != nullptr) line[--length] = '\0';
    // Trailing blanks and CR were stripped and one LF is added, so CRLF lines come out as LF
    // lines.
    if (std::fprintf(output, "%s\n", line) < 0) {
      syslog(LOG_ERR, "%s (%d) Failed to write [%s] to file. (%s)", kSource, __LINE__, outputPath,
             std::strerror(errno));
      result = -1;
      break;
    }
  }
  std::free(line);
  return result;
}

// Writes the section of tag of the template of language into path, which
// must not exist yet (created 0600, never through a link). 1, 0, -1.
int ExtractSection(const char *language, const char *tag, const char *path) {
  char templatePath[kPathSize] = {};
  // A language is a folder name: anything else would read another file.
  bool plainLanguage = language != nullptr && language[0] != '\0' && std::strchr(language, '/') == nullptr &&
                       std::strcmp(language, "..") != 0;
  // An unsafe language leaves the folder part empty and the file is never opened, so the call
  // reports not found.
  int written = std::snprintf(templatePath, sizeof templatePath, "%s%s/mails", VELT_MAIL_TEMPLATES,
                              plainLanguage ? language : "");
  std::FILE *templateFile =
      plainLanguage && written > 0 && written < kPathSize ? std::fopen(templatePath, "re") : nullptr;
  if (templateFile == nullptr) {
    syslog(LOG_ERR, "%s (%d) Failed to open %s. (%s)", kSource, __LINE__, templatePath, std::strerror(errno));
    return 0;
  }
  // A stale file of an earlier process with this id goes first; one that is
  // not ours (the sticky /tmp keeps it) makes the exclusive create fail.
  unlink(path);
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  std::FILE *output = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (output == nullptr) {
    syslog(LOG_ERR, "%s (%d) Failed to open %s. (%s)", kSource, __LINE__, path, std::strerror(errno));
    if (fd >= 0) close(fd);
    std::fclose(templateFile);
    return 0;
  }
  int found = CopySection(templateFile, output, tag, path);
  std::fclose(templateFile);
  // A failed close can lose buffered output, so a found section becomes -1.
  if (std::fclose(output) != 0 && found > 0) found = -1;
  return found;
}

// Reads the converted file and splits it. 0 or -1.
int SplitSubject(const char *path, char *subject, int subjectSize, char *body, int bodySize) {
  if (subject == nullptr || subjectSize <= 0 || body == nullptr || bodySize <= 0) {
    syslog(LOG_ERR, "%s (%d) Bad parameter.", kSource, __LINE__);
    return -1;
  }
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0) {
    syslog(LOG_ERR, "%s (%d) Failed to stat file. (%s)", kSource, __LINE__, std::strerror(errno));
    if (fd >= 0) close(fd);
    return -1;
  }
  // One extra zeroed byte terminates the text for MailISplitSubject.
  auto *text = static_cast<char *>(std::calloc(static_cast<size_t>(status.st_size) + 1, 1));
  if (text == nullptr) {
    syslog(LOG_ERR, "%s (%d) Failed to malloc(%lld).", kSource, __LINE__, static_cast<long long>(status.st_size) + 1);
    close(fd);
    return -1;
  }
  std::memset(subject, 0, subjectSize);
  std::memset(body, 0, bodySize);
  // A single read must return the whole file; a short read counts as failure.
  ssize_t got = read(fd, text, static_cast<size_t>(status.st_size));
  close(fd);
  int result = -1;
  if (got != status.st_size) {
    MailSmtpErrorCallBack("Yee....Read mail failed. Size was not match.");
    syslog(LOG_ERR, "%s (%d) read file failed. (%d) != (%lld)", kSource, __LINE__, static_cast<int>(got),
           static_cast<long long>(status.st_size));
  } else if (MailISplitSubject(text, subject, subjectSize, body, bodySize) != 0) {
    syslog(LOG_ERR, "%s (%d) Bad email format.\n%s", kSource, __LINE__, text);
  } else {
    result = 0;
  }
  std::free(text);
  return result;
}

}  // namespace

int VELTMailReadByTagAndConvert(const char *language, const char *tag, char *subject, int subjectSize, char *body,
                                int bodySize, VLIBSZHASH **placeholders) {
  VLIBSZHASH *own = nullptr;
  if (placeholders == nullptr || *placeholders == nullptr) {
    if ((own = VLIBSzHashAlloc(VLIB_SZHASH_MIN_HEAP)) == nullptr) {
      syslog(LOG_ERR, "%s (%d) Failed to alloc memory for hash.", kSource, __LINE__);
      return -1;
    }
    placeholders = &own;
  }
  char path[kPathSize] = {};
  // The name is the same for every call in one process; ExtractSection unlinks it before the
  // exclusive create.
  std::snprintf(path, sizeof path, "/tmp/tempmail.%d", static_cast<int>(getpid()));
  int result = -1;
  if (tag == nullptr) {
    syslog(LOG_ERR, "%s (%d) bad parameter.", kSource, __LINE__);
  } else if (int found = ExtractSection(language, tag, path); found <= 0) {
    // A result of -1 was already logged by CopySection. Only the not-found case reports through
    // the error callback.
    if (found == 0) {
      MailSmtpErrorCallBack("Failed to found mail tag");
      syslog(LOG_ERR, "%s (%d) Failed to read mail tag [%s].", kSource, __LINE__, tag);
    }
  } else if (MailContentConvert(path, placeholders) != 0) {
    MailSmtpErrorCallBack("Failed to convert mail content.");
    syslog(LOG_ERR, "%s (%d) Failed to convert mail.", kSource, __LINE__);
  } else if (SplitSubject(path, subject, subjectSize, body, bodySize) != 0) {
    syslog(LOG_ERR, "%s (%d) Failed to get subject and content from temp file.", kSource, __LINE__);
  } else {
    result = 0;
  }
  // Without a tag no file was created, so there is nothing to remove.
  if (tag != nullptr) unlink(path);
  // own is null when the caller's hash was used.
  VLIBSzHashFree(own);
  return result;
}
