#include <syslog.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "migration_steps.h"
#include "rsyncd_files.h"
#include "velt/rsync.h"
#include "vlib/error.h"
#include "vlib/rewrite.h"
#include "vlib/str.h"

namespace {

constexpr const char *kStep = "CheckAndUpdateRsyncdSecrets";

// The account part of a line may hold "name:crypt hash": only the name
// goes to the log.
std::string LoggedName(const std::string &account) { return account.substr(0, account.find(':')); }

bool IsWholeBase64(const std::string &secret) {
  std::vector<unsigned char> decoded(secret.size() + 1);
  int size = static_cast<int>(decoded.size());
  return VLIBBase64Decode(secret.c_str(), static_cast<int>(secret.size()), decoded.data(), &size) == 1;
}

// One secrets line as it must be after the step, or false to drop it.
bool ConvertLine(char *line, std::string &converted) {
  VLIBStrTrimSpace(line, nullptr);
  char *bar = std::strchr(line, '|');
  if (bar == nullptr) return false;
  std::string account(line, bar);
  std::string secret(bar + 1);
  if (IsWholeBase64(secret)) {
    converted = account + "|" + secret + "\n";
    return true;
  }
  // The secret is encoded with its terminating NUL, as the readers expect.
  const char *encoded = SzBase64EncodeOneLine(reinterpret_cast<const unsigned char *>(secret.c_str()),
                                              static_cast<int>(secret.size() + 1));
  if (encoded == nullptr) {
    syslog(LOG_ERR, "%s (%s):%d SzBase64EncodeOneLine() failed! inputBuf(auth:secret) = [%s]", "updater", kStep,
           __LINE__, LoggedName(account).c_str());
    return false;
  }
  converted = account + "|" + encoded + "\n";
  return true;
}

}  // namespace

void CheckAndUpdateRsyncdSecrets(void) {
  VLIBIRewriteRequest request{.path = VELT_RSYNCD_SECRETS};
  request.setOwnerAndMode = true;
  request.uid = kRsyncdSecretsOwner;
  request.gid = kRsyncdSecretsGroup;
  request.mode = kRsyncdSecretsMode;
  int rewritten = VLIBIRewriteFile(request, [](std::FILE *input, VLIBIRewriteOutput &output) {
    char *line = nullptr;
    size_t capacity = 0;
    bool written = true;
    while (written && getline(&line, &capacity, input) >= 0) {
      std::string converted;
      if (ConvertLine(line, converted)) written = output.write(converted);
    }
    std::free(line);
    if (std::ferror(input)) {
      VLIBErrSet(VLIB_ERR_READ, "rsyncd_secrets", __LINE__);
      return -1;
    }
    // Even an empty result replaces the file: every line was dropped.
    return written ? 1 : -1;
  });
  if (rewritten >= 0) return;
  if (VLIBErrGet() == VLIB_ERR_RENAME)
    syslog(LOG_WARNING, "%s (%s):%d rename %s file failed! errno=%d/%m", "updater", kStep, __LINE__,
           VELT_RSYNCD_SECRETS, errno);
  else
    syslog(LOG_ERR, "%s (%s):%d fail to open [%s]! errno=%d/%m", "updater", kStep, __LINE__, VELT_RSYNCD_SECRETS,
           errno);
}
