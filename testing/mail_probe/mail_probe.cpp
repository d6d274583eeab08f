// Sends notification mails from a statically linked program, as the updater
// does: the mail of each tag by its own child, waited for in turn.
//   mail_probe TAG...
// Exit status 0 when every child ended normally, 1 when one did not.
#include <sys/wait.h>

#include <cstdio>

#include "velt/mail.h"
#include "vlib/szhash.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mail_probe TAG...\n");
    return 2;
  }
  int result = 0;
  for (int i = 1; i < argc; ++i) {
    VLIBSZHASH *placeholders = VLIBSzHashAlloc(VLIB_SZHASH_MIN_HEAP);
    VLIBSzHashSetValue(&placeholders, "%CLIENT_IP%", "10.0.0.7");
    VLIBSzHashSetValue(&placeholders, "%AUTOBLOCK_TIME%", "Mon Dec 14 09:00:00 2026");
    int child = VELTMailSendByTag(argv[i], &placeholders);
    VLIBSzHashFree(placeholders);
    int status = 0;
    if (child <= 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "mail_probe: the mail of %s ended with status 0x%x\n", argv[i], status);
      result = 1;
    }
  }
  return result;
}
