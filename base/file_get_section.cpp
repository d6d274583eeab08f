/*
 * Reads the key lines of one section of a file into an existing hash: lines are skipped until one
 * matches the section header, then taken until a line starts with "[". Each line is split by
 * VLIBStrSepPair and stored only when it gives exactly two parts. Returns what VLIBSzHashEnumKey
 * gives for the hash, or -1 with an error.
 */
#include <cstdio>

#include "key_line.h"
#include "line_reader.h"
#include "vlib/error.h"
#include "vlib/section.h"
#include "vlib/str.h"
#include "vlib/szhash.h"
#include "vlib/szlist.h"

constexpr const char *kSource = "file_get_section";

int VLIBFileGetSection(const char *file, const char *section, VLIBSZHASH **hash) {
  if (file == nullptr || section == nullptr || hash == nullptr || *hash == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // One scratch list serves every line and is reset before each split.
  VLIBSZLIST *pair = PslVLIBSzListAlloc(512);
  if (pair == nullptr) return -1;
  std::FILE *input = std::fopen(file, "re");
  if (input == nullptr) {
    VLIBSzListFree(pair);
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  bool inSection = false;
  bool setFailed = false;
  VLIBILineReader reader;
  while (!setFailed && reader.next(input)) {
    std::string_view line = reader.line();
    if (!inSection) {
      inSection = VLIBFileMatchSection(line.data(), line.size(), section) == 1;
      continue;
    }
    // Any later line starting with "[" ends the section, whether or not it is a valid header.
    if (line.starts_with('[')) break;
    // Comment lines are no keys: read back as keys, they would be written
    // again uncommented and doubled.
    if (VLIBIIsCommentLine(line)) continue;
    VLIBSzListReset(pair);
    if (VLIBStrSepPair(reader.data(), &pair) != 0 || pair->count != 2) continue;
    setFailed = VLIBSzHashSetValue(hash, SzVLIBSzListGet(pair, 0), SzVLIBSzListGet(pair, 1)) < 0;
  }
  bool readFailed = reader.failed();
  std::fclose(input);
  VLIBSzListFree(pair);
  if (setFailed) return -1;
  if (readFailed) {
    VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
    return -1;
  }
  return VLIBSzHashEnumKey(*hash, nullptr);
}
