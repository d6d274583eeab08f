/*
 * Keeps the durable record of renames under way in one file. AccountRenameRecordAdd appends one
 * tab-separated line per rename by rewriting the whole file, AccountRenameRecordRead parses the
 * lines back, and AccountRenameRecordRemove or AccountRenameRecordSetAside end the record. Each of
 * these steps that changes the file ends by syncing /etc, so the change outlives a power loss.
 */
#include "account_rename_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "account_rename_files.h"
#include "velt/group.h"
#include "vlib/error.h"
#include "vlib/rewrite.h"
#include "vlib/unicode.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// Indexed by the AccountRenameKind value, kUser as 0 and kGroup as 1, so this order must follow
// the enum's.
constexpr const char *kKindNames[] = {"user", "group"};

// The record's folder, synced so that the record's rename (or removal)
// survives a power loss too.
int SyncFolder() {
  // Syncing the directory flushes its entries, which is what makes a created, renamed or removed
  // record durable.
  int folder = open("/etc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool synced = folder >= 0 && fsync(folder) == 0;
  if (folder >= 0) close(folder);
  if (synced) return 0;
  VLIBErrSet(VLIB_ERR_WRITE, kSource, __LINE__);
  return -1;
}

// A decimal id as the account files write it.
bool ParseId(const std::string &text, long *id) {
  if (text.empty() || text.size() > 11) return false;
  char *end = nullptr;
  errno = 0;
  *id = strtol(text.c_str(), &end, 10);
  // errno catches overflow, *end catches trailing text such as "12x", and the first-character test
  // refuses the leading blank or "+" that strtol would accept.
  return errno == 0 && *end == '\0' && std::isdigit(static_cast<unsigned char>(text.back())) &&
         (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-');
}

bool ParseLine(const std::string &line, AccountRename *rename) {
  std::vector<std::string> fields = AccountRenameFields(line, '\t');
  // Three fields are a record without an id, which leaves id empty.
  if (fields.size() != 3 && fields.size() != 4) return false;
  if (fields[0] != kKindNames[0] && fields[0] != kKindNames[1]) return false;
  rename->kind = fields[0] == kKindNames[0] ? AccountRenameKind::kUser : AccountRenameKind::kGroup;
  rename->oldName = fields[1];
  rename->newName = fields[2];
  long id = 0;
  if (fields.size() == 4) {
    if (!ParseId(fields[3], &id)) return false;
    rename->id = id;
  }
  return !rename->oldName.empty() && !rename->newName.empty();
}

}  // namespace

int AccountRenameRecordAdd(const std::vector<AccountRename> &renames) {
  std::string lines;
  for (const AccountRename &rename : renames) {
    // A tab or line break in a name would shift or split the fields when the line is read back, so
    // the whole call is refused before anything is written.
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
  // Copies the existing record byte for byte (input is null when the file is missing), then
  // appends the new lines after it.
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
  std::string line =
      std::string(kKindNames[static_cast<int>(rename.kind)]) + "\t" + rename.oldName + "\t" + rename.newName;
  // The id goes last and only when present, e.g. user<TAB>u1<TAB>u2<TAB>1001.
  return rename.id.has_value() ? line + "\t" + std::to_string(*rename.id) : line;
}

std::string AccountRenameLogText(const std::string &line) {
  constexpr size_t kLoggedBytes = 256;
  std::string text;
  for (size_t i = 0; i < line.size(); ++i) {
    auto byte = static_cast<unsigned char>(line[i]);
    char escaped[8];
    bool escape = byte < 0x20 || byte == 0x7F || byte == '\\';
    if (escape) std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    size_t width = escape ? 4 : 1;
    // Cut where the text passes its bound, never inside an escape, and a
    // UTF-8 character the bound would split goes whole.
    if (text.size() + width > kLoggedBytes) {
      // E.g. with 256 bytes kept, the last a lead byte 0xC3, and a next byte 0xA9, the 0xC3 is
      // popped and 255 bytes plus "..." are returned.
      if ((byte & 0xC0) == 0x80) {
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
        if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0) text.pop_back();
      }
      return text + "...";
    }
    if (escape)
      text.append(escaped, width);
    else
      text += line[i];
  }
  return text;
}

// A missing record means no renames and 0. Empty lines are skipped, and on a read error -1 comes
// back with the renames read so far left in the vector.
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
  // O_NOFOLLOW fails the open on a symlink rather than changing its target, and any failure before
  // the rename leaves the record in place.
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

// Each rename gives up to two keys, e.g. a group rename from staff to crew gives "@STAFF" and
// "@CREW". An unreadable record gives none, and a name whose upper-cased form fails or fills the
// buffer is left out.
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
