/*
 * Rewrites a comma-separated user list through a rename map keyed by upper-cased names.
 * RenameEntries splits and rejoins the text. VELTUserModifyListConfig then either points the
 * caller at the unchanged input or copies the new text into a growable block the caller owns.
 * Returns 1 when something was renamed, 0 when nothing was, and -1 on failure.
 */
#include <syslog.h>

#include <cstring>
#include <string>

#include "velt/account.h"
#include "velt/bdb.h"
#include "vlib/error.h"
#include "vlib/str.h"
#include "vlib/szhash.h"
#include "vlib/szlist.h"
#include "vlib/unicode.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

constexpr int kEntryKeyMax = 493;

// The entries of a comma list with every renamed user replaced; 1 when one
// was, 0 when none, -1.
int RenameEntries(const char *text, VLIBSZHASH *renames, std::string *joined) {
  VLIBSZLIST *entries = PslVLIBSzListAlloc(512);
  if (entries == nullptr) return -1;
  int count = VLIBStrSep(text, ",", &entries);
  if (count < 0) {
    VLIBSzListFree(entries);
    VLIBErrSet(VLIB_ERR_PARSE, kSource, __LINE__);
    return -1;
  }
  int renamed = 0;
  for (int i = 0; i < count && renamed >= 0; ++i) {
    const char *entry = SzVLIBSzListGet(entries, i);
    // Empty entries, such as from ",," or a trailing comma, are dropped from the rebuilt text.
    if (entry[0] == '\0') continue;
    char key[kEntryKeyMax];
    int length = VLIBUnicodeUTF8StrUpper(entry, key, sizeof key);
    if (length < 0 || length >= kEntryKeyMax) {
      syslog(LOG_ERR, "%s:%d VLIBUnicodeUTF8StrUpper failed [%s]", kSource, __LINE__, entry);
      renamed = -1;
      break;
    }
    // The lookup uses the upper-cased entry. For example, "a,bob" with BOB→rob becomes "a,rob" and
    // the result is 1.
    const char *newName = SzVLIBSzHashGetValue(renames, key);
    if (!joined->empty()) joined->push_back(',');
    joined->append(newName != nullptr ? newName : entry);
    if (newName != nullptr) renamed = 1;
  }
  VLIBSzListFree(entries);
  return renamed;
}

}  // namespace

int VELTUserModifyListConfig(const char *text, char **out, int *outSize, VLIBSZHASH *renames) {
  if (text == nullptr || out == nullptr || outSize == nullptr || renames == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  std::string joined;
  // Empty text has nothing to rename.
  int renamed = text[0] == '\0' ? 0 : RenameEntries(text, renames, &joined);
  // On 0 or -1, *out is the caller's own text and *outSize is its length plus the terminator.
  // Callers tell this case apart by comparing *out with text.
  if (renamed <= 0) {
    *out = const_cast<char *>(text);
    *outSize = static_cast<int>(strlen(text)) + 1;
    return renamed;
  }
  // The caller's block is grown, never the text it passed in.
  int allocated = *out == text ? 0 : *outSize;
  // When *out is not text, it is taken as a heap block of *outSize bytes to grow.
  void *block = *out == text ? nullptr : *out;
  if (VELTCheckAndRealloc(&block, &allocated, static_cast<int>(joined.size()) + 1) != 0) {
    syslog(LOG_ERR, "%s:%d VELTCheckAndRealloc() failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  memcpy(block, joined.c_str(), joined.size() + 1);
  *out = static_cast<char *>(block);
  *outSize = allocated;
  return 1;
}
