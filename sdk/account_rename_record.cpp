#include "account_rename_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "velt/group.h"
#include "vlib/error.h"
#include "vlib/rewrite.h"
#include "vlib/unicode.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

constexpr const char *kKindNames[] = {"user", "group"};

// The record's folder, synced so that the record's rename (or removal)
// survives a power loss too.
int SyncFolder() {
  int folder = open("/etc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool synced = folder >= 0 && fsync(folder) == 0;
  if (folder >= 0) close(folder);
  if (synced) return 0;
  VLIBErrSet(VLIB_ERR_WRITE, kSource, __LINE__);
  return -1;
}

bool ParseLine(const std::string &line, AccountRename *rename) {
  size_t first = line.find('\t'), second = first == std::string::npos ? first : line.find('\t', first + 1);
  if (second == std::string::npos || line.find('\t', second + 1) != std::string::npos) return false;
  std::string kind = line.substr(0, first);
  if (kind != kKindNames[0] && kind != kKindNames[1]) return false;
  rename->kind = kind == kKindNames[0] ? AccountRenameKind::kUser : AccountRenameKind::kGroup;
  rename->oldName = line.substr(first + 1, second - first - 1);
  rename->newName = line.substr(second + 1);
  return !rename->oldName.empty() && !rename->newName.empty();
}

}  // namespace

int AccountRenameRecordAdd(const std::vector<AccountRename> &renames) {
  std::string lines;
  for (const AccountRename &rename : renames) {
    if (strpbrk(rename.oldName.c_str(), "\t\r\n") != nullptr || strpbrk(rename.newName.c_str(), "\t\r\n") != nullptr) {
      VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
      return -1;
    }
    lines += AccountRenameRecordLine(rename) + "\n";
  }
  if (lines.empty()) return 0;
  VLIBIRewriteRequest request;
  request.path = kAccountRenameRecord;
  request.createWhenMissing = true;
  request.setOwnerAndMode = true;  // root's, closed to others
  int written = VLIBIRewriteFile(request, [&lines](std::FILE *input, VLIBIRewriteOutput &output) {
    char buffer[4096];
    size_t got;
    while (input != nullptr && (got = std::fread(buffer, 1, sizeof buffer, input)) > 0)
      if (!output.write(std::string_view(buffer, got))) return -1;
    return output.endOpenLine() && output.write(lines) ? 1 : -1;
  });
  if (written <= 0) {
    syslog(LOG_ERR, "%s:%d the rename record cannot be written. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  return SyncFolder();
}

std::string AccountRenameRecordLine(const AccountRename &rename) {
  return std::string(kKindNames[static_cast<int>(rename.kind)]) + "\t" + rename.oldName + "\t" + rename.newName;
}

int AccountRenameRecordRead(std::vector<AccountRename> *renames, std::vector<std::string> *unparsed) {
  renames->clear();
  if (unparsed != nullptr) unparsed->clear();
  std::FILE *record = std::fopen(kAccountRenameRecord, "re");
  if (record == nullptr) {
    if (errno == ENOENT) return 0;
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  char *line = nullptr;
  size_t capacity = 0;
  ssize_t length;
  while ((length = getline(&line, &capacity, record)) > 0) {
    std::string text(line, static_cast<size_t>(length));
    if (text.back() == '\n') text.pop_back();
    AccountRename rename;
    if (ParseLine(text, &rename)) {
      renames->push_back(rename);
    } else if (!text.empty() && unparsed != nullptr) {
      unparsed->push_back(text);
    }
  }
  bool failed = std::ferror(record) != 0;
  free(line);
  std::fclose(record);
  if (!failed) return 0;
  VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
  return -1;
}

int AccountRenameRecordRemove() {
  if (unlink(kAccountRenameRecord) != 0 && errno != ENOENT) {
    VLIBErrSet(VLIB_ERR_REMOVE, kSource, __LINE__);
    return -1;
  }
  return SyncFolder();
}

int AccountRenameRecordSetAside() {
  int record = open(kAccountRenameRecord, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  bool closed = record >= 0 && fchown(record, 0, 0) == 0 && fchmod(record, 0600) == 0;
  if (record >= 0) close(record);
  if (!closed) {
    VLIBErrSet(VLIB_ERR_WRITE, kSource, __LINE__);
    return -1;
  }
  if (rename(kAccountRenameRecord, kAccountRenameRefused) != 0) {
    VLIBErrSet(VLIB_ERR_RENAME, kSource, __LINE__);
    return -1;
  }
  return SyncFolder();
}

std::vector<std::string> AccountRenameRecordKeys() {
  std::vector<AccountRename> renames;
  std::vector<std::string> keys;
  if (AccountRenameRecordRead(&renames) != 0) return keys;
  for (const AccountRename &rename : renames) {
    std::string prefix = rename.kind == AccountRenameKind::kGroup ? "@" : "";
    for (const std::string *name : {&rename.oldName, &rename.newName}) {
      char key[VELT_VALID_USER_KEY_MAX];
      int length = VLIBUnicodeUTF8StrUpper((prefix + *name).c_str(), key, sizeof key);
      if (length >= 0 && length < static_cast<int>(sizeof key)) keys.emplace_back(key, static_cast<size_t>(length));
    }
  }
  return keys;
}
