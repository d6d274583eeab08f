/*
 * Finds the number of the line to change in one full pass, then leaves the input rewound for the
 * copying pass.
 */
#include "line_search.h"

#include "line_reader.h"
#include "vlib/error.h"
#include "vlib/file.h"

constexpr const char *kSource = "line_search";

bool VLIBIFindMatchingLine(std::FILE *input, const char *pattern, int flags, int &lineNumber) {
  lineNumber = 0;
  std::rewind(input);
  VLIBILineReader reader;
  for (int number = 1; reader.next(input); ++number) {
    if (VLIBFileLineMatch(reader.data(), pattern, flags) != 1) continue;
    lineNumber = number;
    // With OP_FIND_LAST reading goes on, and lineNumber keeps the latest match.
    if ((flags & OP_FIND_LAST) == 0) break;
  }
  if (reader.failed()) {
    VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
    return false;
  }
  std::rewind(input);
  return true;
}
