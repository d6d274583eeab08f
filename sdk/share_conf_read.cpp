/*
 * Reads a Samba-style configuration stream line by line, groups the lines into sections and hands
 * each finished section to a callback. SectionReader reuses one ShareConfSection: a header closes
 * the open section through Finish, and Begin resets it. Each following line is kept raw and, while
 * the section still parses, is added either to its line list (reserved sections) or to its key
 * hash. Ready must succeed before any Line call, because every section reuses the lists and hash
 * it allocates. A parse failure only clears the parsed flag, so the callback still receives the
 * raw lines.
 */
#include <syslog.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "share_internal.h"
#include "vlib/error.h"
#include "vlib/str.h"
#include "vlib/szhash.h"
#include "vlib/szlist.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// "[" first and "]" as the last character that is not white space.
bool IsSectionHeader(const std::string &line) {
  if (line.empty() || line[0] != '[') return false;
  size_t last = line.find_last_not_of(" \t\r\n");
  return last != std::string::npos && line[last] == ']';
}

// The text after the first "=" without the white space around it: a list
// of names keeps its quotes, which part its entries as Samba reads them.
std::string ValueAsWritten(const std::string &line) {
  // When there is no '=', find returns npos and npos + 1 wraps to 0, so the whole line is taken.
  // For example, "\tvalid users = \"a b\",c " gives "\"a b\",c".
  size_t start = line.find_first_not_of(" \t\r\n", line.find('=') + 1);
  return start == std::string::npos ? "" : line.substr(start, line.find_last_not_of(" \t\r\n") + 1 - start);
}

class SectionReader {
 public:
  explicit SectionReader(const std::function<int(ShareConfSection &)> &each) : each_(each) {}
  ~SectionReader() {
    VLIBSzListFree(section_.lines);
    VLIBSzHashFree(section_.keys);
    VLIBSzListFree(pair_);
  }

  bool Ready() {
    section_.lines = PslVLIBSzListAlloc(VLIB_SZLIST_MIN_SIZE);
    section_.keys = VLIBSzHashAlloc(VLIB_SZHASH_MIN_HEAP);
    pair_ = PslVLIBSzListAlloc(VLIB_SZLIST_MIN_SIZE);
    if (section_.lines != nullptr && section_.keys != nullptr && pair_ != nullptr) return true;
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return false;
  }

  // One line without its newline.
  int Line(std::string line) {
    if (IsSectionHeader(line)) {
      if (Finish() != 0) return -1;
      Begin(line);
      return 0;
    }
    if (!open_) return 0;  // nothing before the first header is kept
    section_.raw.push_back(line);
    if (!section_.parsed) return 0;  // a failed section is only kept
    std::string trimmed = line;
    VLIBStrTrimSpace(trimmed.data(), nullptr);
    // The string is cut at its first NUL, so its size matches the text the in-place trim left.
    trimmed.resize(strlen(trimmed.c_str()));
    // Reserved sections keep every trimmed line in order, blank ones included; other sections are
    // reduced to key/value pairs.
    if (section_.type == VELT_SHARE_SECTION_RESERVED) {
      if (VLIBSzListPush(&section_.lines, trimmed.c_str()) < 0) Fail();
      return 0;
    }
    if (trimmed.empty()) return 0;
    // pair_ is reused for every line, so it is emptied before each split.
    VLIBSzListReset(pair_);
    if (VLIBStrSepPair(trimmed.c_str(), &pair_) != 0) {
      Fail();
      return 0;
    }
    const char *key = SzVLIBSzListGet(pair_, 0);
    // For a name-list key, the value is taken from the untrimmed line so its quotes survive. An
    // empty result falls back to the value VLIBStrSepPair split out.
    std::string list = ShareKeyIsNameList(key) ? ValueAsWritten(line) : "";
    if (VLIBSzHashSetValue(&section_.keys, key, list.empty() ? SzVLIBSzListGet(pair_, 1) : list.c_str()) < 0) Fail();
    return 0;
  }

  // Hands over the section that is open, if any.
  int Finish() {
    // Finish is called at each header and once at the end of the stream; clearing open_ stops a
    // section from being handed over twice.
    if (!open_) return 0;
    open_ = false;
    int result = each_(section_);
    // raw is cleared and the section is reused once the callback returns, so the callback must
    // copy whatever it keeps.
    section_.raw.clear();
    return result;
  }

 private:
  void Begin(const std::string &header) {
    open_ = true;
    // raw starts with the header line itself, so it holds the section as written, header first.
    section_.raw.assign(1, header);
    section_.parsed = true;
    VLIBSzListReset(section_.lines);
    VLIBSzHashClear(section_.keys);
    char name[VELT_SHARE_SECTION_NAME_MAX];
    if (VELTShareParseSectionName(header.c_str(), name, sizeof name) != 0) {
      syslog(LOG_ERR, "%s:%d Failed to parse section name[%s], velterr=0x%04X", kSource, __LINE__, header.c_str(),
             VLIBErrGet());
      // An unreadable header still opens a section, so its lines are kept raw instead of joining
      // the previous section's data.
      section_.type = VELT_SHARE_SECTION_NONE;
      section_.name.clear();
      section_.parsed = false;
      return;
    }
    section_.name = name;
    section_.type = VELTShareSectionTypeGet(name);
    // A reserved section's line list starts with its name, which the dump writes back in brackets
    // as the header.
    if (section_.type == VELT_SHARE_SECTION_RESERVED && VLIBSzListPush(&section_.lines, name) < 0) {
      syslog(LOG_ERR, "%s:%d VLIBSzListPush [%s] failed!! velterr=0x%04X", kSource, __LINE__, name, VLIBErrGet());
      section_.parsed = false;
    }
  }

  // The rest of the section is only kept as written.
  void Fail() {
    syslog(LOG_ERR, "%s:%d Failed to set section data. section[%s], velterr=0x%04X", kSource, __LINE__,
           section_.name.c_str(), VLIBErrGet());
    // From here on, no further line of this section is parsed into lines or keys.
    section_.parsed = false;
    ShareDBSectionReset(section_.lines, section_.keys, section_.type);
  }

  // Held by reference, so the function passed to the constructor must outlive the reader.
  const std::function<int(ShareConfSection &)> &each_;
  ShareConfSection section_;
  VLIBSZLIST *pair_ = nullptr;
  bool open_ = false;
};

}  // namespace

int ShareConfRead(FILE *conf, const std::function<int(ShareConfSection &)> &each) {
  if (conf == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  SectionReader reader(each);
  if (!reader.Ready()) return -1;
  char *line = nullptr;
  size_t capacity = 0;
  ssize_t length = 0;
  int result = 0;
  // Reading stops at the first nonzero result from Line, which comes from a failed Finish
  // callback.
  while (result == 0 && (length = getline(&line, &capacity, conf)) >= 0) {
    std::string text(line, static_cast<size_t>(length));
    // Only the '\n' is removed; a '\r' before it stays in the text.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    result = reader.Line(std::move(text));
  }
  free(line);
  if (result != 0) return -1;
  // getline returns -1 both at end of file and on a read error; feof tells the two apart.
  if (!feof(conf)) {
    syslog(LOG_ERR, "%s:%d Fail to read the end of the file. errno=%d/%m", kSource, __LINE__, errno);
    VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
    return -1;
  }
  // The last section has no following header, so it is handed over here.
  return reader.Finish();
}
