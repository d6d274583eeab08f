// The appliance's mail library "/lib/libveltsmtp.so": programs load it at
// run time (dlopen) and hand it one mail record. It speaks SMTP to the
// record's server and reports each failure once through the caller's
// callback. The record and the address nodes are shared by the library and
// its callers; the library frees what the record points to, so callers
// allocate those blocks with the library's own malloc.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Where the appliance installs the library.
#define VELTSMTP_LIBRARY_PATH "/lib/libveltsmtp.so"

// The library exports only these three functions.
#define VELTSMTP_EXPORT __attribute__((visibility("default")))

// One address of a list: display name (NULL for none), address, next node.
struct MailAddrNode {
  char *name;
  char *address;
  struct MailAddrNode *next;
};

// The mail record; every field zero before it is filled.
struct VELTSMTP {
  char *server;
  int port;
  int auth;        // 1: log in with user and password
  char *user;      // only with auth
  char *password;  // only with auth
  int ssl;         // 1: TLS wanted (not supported: nothing is sent)
  struct MailAddrNode *to;
  struct MailAddrNode *from;
  int reserved1;
  int reserved2;
  char *subject;  // one header value, an RFC 2047 word where not ASCII
  char *body;     // lines ended by "\n"
  char *headers;  // extra header lines, each ended by "\n"
};

typedef void (*VELTSMTPErrorCallBack)(const char *message);

// Sends the mail; 0, or -1 after reporting the failure through callBack
// (which may be NULL). The password never appears in a report.
VELTSMTP_EXPORT int VELTSMTPSendEmail(struct VELTSMTP *mail, VELTSMTPErrorCallBack callBack);
// Frees every string and node the record points to (with this library's
// free) and sets the pointers to NULL; the record itself stays the caller's.
VELTSMTP_EXPORT void VELTSMTPFreeVELTSMTP(struct VELTSMTP *mail);
// Base64 of the text's first length bytes in one line, or NULL; the result
// lies in a static buffer of the library.
VELTSMTP_EXPORT char *SzBase64Encode(const char *text, int length);

#ifdef __cplusplus
}
#endif
