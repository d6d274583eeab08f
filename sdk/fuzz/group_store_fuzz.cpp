// Any bytes through the group store's readers and the list rewriters: the
// line parsers of "/etc/group", the group text unpacker (an accepted record
// must pack again unchanged), the valid-user list over scratch user and
// group stores (as domain member or not, domain lists fresh or stale), the
// renaming of a group entry in a list and of users in a list. The first
// byte picks the reader; the rest is its input.
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "group_store_internal.h"
#include "velt/account.h"
#include "velt/group.h"
#include "velt/user.h"
#include "vlib/szhash.h"
#include "vlib/unicode.h"

namespace {

// The domain state the valid-user list asks for, set by the input.
int domainMember = 0, sambaRunning = 0;

// Pieces of text separated by "\n"; missing pieces are empty.
std::vector<std::string> Pieces(const std::string &text, size_t count) {
  std::vector<std::string> pieces = GroupSplit(text.c_str(), '\n');
  pieces.resize(count);
  return pieces;
}

void ParseLines(const std::string &line) {
  std::string name, members;
  int gid = 0;
  int parsed = GroupLineParse(line.c_str(), &name, &gid, &members);
  if (parsed == 1 && (name.find(':') != std::string::npos || name.size() + members.size() + 3 > line.size())) abort();
  int number = 0;
  int index = GroupIndexLineParse(line.c_str(), &number);
  if (index < 0 || index > 2) abort();
}

void CheckInsideBlock(const VELTGROUP *group) {
  const char *block = reinterpret_cast<const char *>(group), *end = block + group->cbAlloc;
  if (group->szName < block || group->szName + strlen(group->szName) >= end) abort();
  for (char **member = group->ppszMember; *member != nullptr; ++member) {
    if (*member < block || *member + strlen(*member) >= end) abort();
    if (**member == '\0' || strcmp(*member, "nobody") == 0) abort();
  }
}

void Unpack(const std::string &text) {
  VELTGROUP *group = nullptr;
  if (VELTGroupDBUnpack(text.c_str(), &group) == 0) {
    CheckInsideBlock(group);
    if ((strchr(group->szName, '\\') != nullptr) != (group->type == VELT_GROUP_DOMAIN)) abort();
    // Packed again into a block of its own, the record reads the same.
    std::vector<const char *> members;
    for (char **member = group->ppszMember; *member != nullptr; ++member) members.push_back(*member);
    members.push_back(nullptr);
    VELTGROUP *copy = nullptr;
    if (VELTGroupAlloc2(&copy, group->szName, group->gid, members.data()) != 0) abort();
    CheckInsideBlock(copy);
    if (strcmp(copy->szName, group->szName) != 0 || copy->gid != group->gid) abort();
    for (size_t i = 0; i + 1 < members.size(); ++i)
      if (copy->ppszMember[i] == nullptr || strcmp(copy->ppszMember[i], members[i]) != 0) abort();
    // Reusing the block for the next record may not write outside it.
    if (VELTGroupDBUnpack("next:x:65536:a,b", &group) != 0) abort();
    CheckInsideBlock(group);
    VELTGroupFree(copy);
  }
  VELTGroupFree(group);
}

const std::string &ScratchFolder() {
  static std::string folder = [] {
    char name[] = "/tmp/group_store_fuzz.XXXXXX";
    if (mkdtemp(name) == nullptr) abort();
    return std::string(name);
  }();
  return folder;
}

VELTBDB *ScratchStore(const char *file, const std::vector<std::pair<std::string, std::string>> &records) {
  VELTBDB *store = VELTBDbOpen((ScratchFolder() + "/" + file).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0, 0600);
  if (store == nullptr) abort();
  for (const auto &record : records)
    if (VELTBDbSet(store, record.first.c_str(), static_cast<int>(record.first.size()) + 1, record.second.c_str(),
                   static_cast<int>(record.second.size()) + 1) != 0)
      abort();
  return store;
}

// Scratch stores with a few users and groups, local and of the domain; the
// domain lists loaded now or long ago.
struct Stores {
  VELTUSERDB users{};
  VELTGROUPDB groups{};
  Stores() {
    users.pPWDName = ScratchStore("users", {{"ADMIN", "admin:x:1024:100:::"},
                                            {"ANNA MARIA", "anna maria:x:1026:100:::"},
                                            {"M\xC3\x9CLLER", "m\xC3\xBCller:x:1027:100:::"},
                                            {"DOM\\JOE", "DOM\\joe:x:-1:-1:::"}});
    groups.pGRPName = ScratchStore(
        "groups", {{"STAFF", "staff:x:65536:admin"}, {"USERS", "users:x:100:"}, {"DOM\\SALES", "DOM\\sales:x:-1:"}});
  }
  ~Stores() {
    VELTBDbClose(users.pPWDName);
    VELTBDbClose(groups.pGRPName);
    unlink((ScratchFolder() + "/users").c_str());
    unlink((ScratchFolder() + "/groups").c_str());
    rmdir(ScratchFolder().c_str());
  }
  void SetFresh(bool usersFresh, bool groupsFresh) {
    VELTBDbDomainExpireTimeSet(users.pPWDName);
    VELTBDbDomainExpireTimeSet(groups.pGRPName);
    int longAgo = 1;
    if (!usersFresh) VELTBDbSet(users.pPWDName, VELT_BDB_KEY_EXPIRE_TIME, VELT_BDB_KEY_EXPIRE_TIME_LENGTH, &longAgo, 4);
    if (!groupsFresh)
      VELTBDbSet(groups.pGRPName, VELT_BDB_KEY_EXPIRE_TIME, VELT_BDB_KEY_EXPIRE_TIME_LENGTH, &longAgo, 4);
  }
};

void ValidList(uint8_t flags, const std::string &text) {
  static Stores stores;
  domainMember = flags & 1;
  sambaRunning = (flags >> 1) & 1;
  stores.SetFresh((flags & 4) != 0, (flags & 8) != 0);
  char *buffer = nullptr;
  int size = 0;
  if (VELTUserGetValidUserList2(text.c_str(), &buffer, &size, (flags & 16) ? nullptr : &stores.groups, &stores.users) ==
      0) {
    if (buffer == nullptr || size < 1 || strlen(buffer) >= static_cast<size_t>(size)) abort();
    // No empty entry, no "nobody", no entry twice (case aside), no more
    // entries than the text held.
    std::set<std::string> seen;
    std::vector<std::string> entries = GroupSplit(buffer, ',');
    for (const std::string &entry : entries) {
      if (buffer[0] == '\0') break;
      char key[VELT_VALID_USER_KEY_MAX];
      if (entry.empty() || strcasecmp(entry.c_str(), "nobody") == 0) abort();
      if (VLIBUnicodeUTF8StrUpper(entry.c_str(), key, sizeof key) < 0 || !seen.insert(key).second) abort();
    }
    if (entries.size() > GroupSplit(text.c_str(), ',').size()) abort();
  }
  free(buffer);
}

void ReplaceGroup(const std::string &input) {
  std::vector<std::string> pieces = Pieces(input, 3);
  const std::string &oldName = pieces[0], &newName = pieces[1], &text = pieces[2];
  char *out = nullptr;
  int result = ReplaceGrpInString(text.c_str(), &out, oldName.c_str(), newName.c_str());
  std::string list = text + ",";
  size_t at = list.find("@" + oldName + ",");
  if (result != (text.empty() || at == std::string::npos ? 0 : 1)) abort();
  if (result == 1) {
    list.replace(at, oldName.size() + 2, "@" + newName + ",");
    list.pop_back();
    if (list != out) abort();
    free(out);
  } else if (out != text.c_str()) {
    abort();
  }
}

void RenameUsers(const std::string &input) {
  std::vector<std::string> pieces = Pieces(input, 3);
  VLIBSZHASH *renames = VLIBSzHashAlloc(512);
  char key[VELT_VALID_USER_KEY_MAX];
  if (renames == nullptr) abort();
  if (VLIBUnicodeUTF8StrUpper(pieces[0].c_str(), key, sizeof key) > 0)
    VLIBSzHashSetValue(&renames, key, pieces[1].c_str());
  char *out = nullptr;
  int size = 0;
  int result = VELTUserModifyListConfig(pieces[2].c_str(), &out, &size, renames);
  if (result == 0 && out != pieces[2].c_str()) abort();
  if (result == 1) {
    // As many entries as the text held, empty ones aside.
    size_t before = 0;
    for (const std::string &entry : GroupSplit(pieces[2].c_str(), ',')) before += entry.empty() ? 0 : 1;
    size_t after = 0;
    for (const std::string &entry : GroupSplit(out, ',')) after += entry.empty() ? 0 : 1;
    if (strlen(out) >= static_cast<size_t>(size) || (pieces[1].find(',') == std::string::npos && after > before))
      abort();
    free(out);
  }
  VLIBSzHashFree(renames);
}

}  // namespace

// The domain state as the input set it, in place of the appliance's Samba
// configuration.
int VELTSmbDomainQuery(char *buffer, int size, int *member, int *running) {
  if (buffer == nullptr || size <= 0 || member == nullptr) return -1;
  strncpy(buffer, "DOM", static_cast<size_t>(size) - 1);
  buffer[size - 1] = '\0';
  *member = domainMember;
  if (running != nullptr) *running = sambaRunning;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2 || size > 64 * 1024) return 0;
  uint8_t reader = data[0] % 5, flags = data[1];
  std::string text(reinterpret_cast<const char *>(data) + 2, size - 2);
  text.resize(strlen(text.c_str()));
  switch (reader) {
    case 0:
      ParseLines(text);
      break;
    case 1:
      Unpack(text);
      break;
    case 2:
      ValidList(flags, text);
      break;
    case 3:
      ReplaceGroup(text);
      break;
    default:
      RenameUsers(text);
      break;
  }
  return 0;
}
