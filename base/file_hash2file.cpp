#include <cstdio>

#include "key_line.h"
#include "szhash_internal.h"
#include "vlib/error.h"
#include "vlib/file.h"

constexpr const char *kSource = "file_hash2file";

int VLIBFileHash2File(FILE *stream, const char *section, const VLIBSZHASH *hash, const char *format) {
  // The format goes to fprintf with a key and a value: any other conversion
  // would read arguments that are not there.
  if (stream == nullptr || !VLIBIKeyValueFormatCheck(format) || (format && !VLIBIFormatTakesKeyAndValue(format))) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (format == nullptr) format = VLIB_KEY_VALUE_FORMAT;
  if (section != nullptr && fprintf(stream, "[%s]\n", section) < 0) {
    VLIBErrSet(VLIB_ERR_WRITE, kSource, __LINE__);
    return -1;
  }
  if (hash == nullptr) return 0;
  const VLIBSZHASHPAIR *pairs = VLIBISzHashPairs(hash);
  for (int slot = 0; slot < hash->slots; ++slot) {
    if (pairs[slot].key == 0) continue;
    if (fprintf(stream, format, VLIBISzHashText(hash, pairs[slot].key), VLIBISzHashText(hash, pairs[slot].value)) < 0) {
      VLIBErrSet(VLIB_ERR_WRITE, kSource, __LINE__);
      return -1;
    }
  }
  return 0;
}
