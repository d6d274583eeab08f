/*
 * Sends a notification mail from a forked child, so the caller never waits on SMTP. The child
 * detaches from the parent's descriptors and reads the settings unless they were given. It then
 * builds subject and body from the tag's template in the configured language. Finally it loads the
 * mail library at run time, fills an SMTP record with the library's own malloc, sends it once and
 * exits. The parent only gets the child's pid, so send failures show only in the log.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "mail_internal.h"
#include "velt/mail.h"
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/lock.h"

constexpr const char *kSource = "mail_send_message";

namespace {

constexpr const char *kSettingsFile = "/etc/veltinfo.conf";
constexpr int kSubjectSize = 512;
constexpr int kBodySize = 4096;
constexpr int kSenderNameSize = 128;
constexpr const char *kHeaderLines = "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n";

using SendFunction = int (*)(VELTSMTP *, VELTSMTPErrorCallBack);
using FreeFunction = void (*)(VELTSMTP *);
using EncodeFunction = char *(*)(const char *, int);
using AllocateFunction = void *(*)(size_t);

// The child keeps nothing of the parent but its standard streams on
// "/dev/null": no lock file, no descriptor a program it loads could keep.
void DetachFromParent() {
  VLIBFileLockCloseAll();
  closelog();
  int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
  }
  // After the three dup2 calls, every other descriptor is closed, including the /dev/null one
  // itself.
  close_range(3, ~0U, 0);
}

std::string Language() {
  char language[8] = {};
  // A read of 0 bytes (key absent) and an error both fall back to enu. The 8-byte buffer holds at
  // most 7 characters.
  if (VLIBFileGetKeyValue(kSettingsFile, "maillang", language, sizeof language, 0) <= 0) {
    syslog(LOG_ERR, "%s:%d Failed to get maillang, use enu instead. velterr=[0x%04X]", kSource, __LINE__, VLIBErrGet());
    return "enu";
  }
  return language;
}

// Resolves one symbol of the mail library; NULL after a log line.
void *Resolve(void *library, const char *name) {
  // Clears any earlier error so that the second dlerror reports only this dlsym.
  dlerror();
  void *symbol = dlsym(library, name);
  const char *error = dlerror();
  if (error != nullptr || symbol == nullptr) {
    syslog(LOG_ERR, "%s:%d dlsym failed. (%s)", kSource, __LINE__, error != nullptr ? error : name);
    return nullptr;
  }
  return symbol;
}

char *CopyWith(AllocateFunction allocate, const char *text) {
  size_t size = std::strlen(text) + 1;
  auto *copy = static_cast<char *>(allocate(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

// Loads the mail library and sends the mail of the filled texts.
void Send(const VELTMAILSETTING &settings, const char *recipient, const char *subject, const char *body) {
  char senderName[kSenderNameSize] = {};
  std::snprintf(senderName, sizeof senderName, "%s - %s", MailIShortHostName().c_str(),
                MailICompanyName(512, true).c_str());
  void *library = dlopen(VELT_MAIL_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
  if (library == nullptr) {
    const char *error = dlerror();
    syslog(LOG_ERR, "%s:%d dlopen failed. (%s)\n", kSource, __LINE__, error != nullptr ? error : "");
    return;
  }
  // Each symbol is resolved only when the previous one succeeded. One failure leaves the later
  // pointers null and skips sending.
  auto send = reinterpret_cast<SendFunction>(Resolve(library, "VELTSMTPSendEmail"));
  auto release = send ? reinterpret_cast<FreeFunction>(Resolve(library, "VELTSMTPFreeVELTSMTP")) : nullptr;
  auto encode = release ? reinterpret_cast<EncodeFunction>(Resolve(library, "SzBase64Encode")) : nullptr;
  // The library frees the record's blocks with its own free: in a static
  // program it runs on a C library of its own, so the blocks come from that
  // library's malloc.
  auto allocate = encode ? reinterpret_cast<AllocateFunction>(Resolve(library, "malloc")) : nullptr;
  VELTSMTP mail{};
  if (allocate != nullptr) {
    if (MailFillSmtpStruct(&mail, &settings, senderName, recipient, allocate) != 0) {
      syslog(LOG_ERR, "%s:%d Failed to fill SMTP struct.", kSource, __LINE__);
    } else if (mail.to == nullptr) {
      syslog(LOG_ERR, "%s:%d There is no to email.", kSource, __LINE__);
    } else if (mail.from == nullptr) {
      syslog(LOG_ERR, "%s:%d There is no from email.", kSource, __LINE__);
    } else if (const char *encoded = encode(subject, static_cast<int>(std::strlen(subject))); encoded == nullptr) {
      syslog(LOG_ERR, "%s:%d Failed to do base64 encode on subject.", kSource, __LINE__);
    } else {
      char word[kSubjectSize] = {};
      std::snprintf(word, sizeof word, "=?UTF-8?B?%s?=", encoded);
      mail.subject = CopyWith(allocate, word);
      mail.body = CopyWith(allocate, body);
      mail.headers = CopyWith(allocate, kHeaderLines);
      if (mail.subject != nullptr && mail.body != nullptr && mail.headers != nullptr)
        send(&mail, MailSmtpErrorCallBack);
    }
  }
  // release runs whenever it was resolved, freeing whatever fields the fill managed to allocate.
  if (release != nullptr) release(&mail);
  dlclose(library);
}

// The child's one attempt.
void SendOnce(const char *tag, VLIBSZHASH **placeholders, const char *recipient, VELTMAILSETTING *given) {
  VELTMAILSETTING read{};
  if (given == nullptr) {
    if (VELTMailGet(&read) != 0) {
      syslog(LOG_ERR, "%s:%d Failed to get mail setting.", kSource, __LINE__);
      return;
    }
    given = &read;
  }
  // Without a server or mail1, no mail is sent and the child exits without logging.
  if (given->server != nullptr && given->server[0] != '\0' && given->mail1 != nullptr && given->mail1[0] != '\0') {
    // Static, so the large buffers are not on the child's stack.
    static char subject[kSubjectSize], body[kBodySize];
    if (VELTMailReadByTagAndConvert(Language().c_str(), tag, subject, sizeof subject, body, sizeof body,
                                    placeholders) != 0)
      syslog(LOG_ERR, "%s:%d Failed to get mail content.", kSource, __LINE__);
    else
      Send(*given, recipient, subject, body);
  }
  // read stays zeroed when settings were given, so only settings read here are freed.
  MailSettingFree(&read);
}

}  // namespace

int VELTMailSendMessage(const char *tag, VLIBSZHASH **placeholders, const char *recipient, VELTMAILSETTING *settings) {
  // An empty or null tag sends nothing and returns 0 without forking.
  if (tag == nullptr || tag[0] == '\0') return 0;
  pid_t child = fork();
  if (child < 0) {
    syslog(LOG_ERR, "%s:%d Failed to fork(). errno=[%d/%m]", kSource, __LINE__, errno);
    VLIBErrSet(VLIB_ERR_CHILD, kSource, __LINE__);
    return -1;
  }
  // The parent returns the child's pid without waiting for it.
  if (child > 0) return child;
  DetachFromParent();
  SendOnce(tag, placeholders, recipient, settings);
  // No exit handlers, no flush of the parent's stdio buffers.
  _exit(0);
}
