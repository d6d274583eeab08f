#include <cstdio>

#include "szhash_internal.h"
#include "vlib/error.h"

namespace {

// The format is handed to fprintf with a key and a value: any conversion
// but those two "%s" (and "%%") would read arguments that are not there.
bool takesExactlyKeyAndValue(const char *format) {
  int strings = 0;
  for (const char *at = format; *at != '\0'; ++at) {
    if (*at != '%') continue;
    ++at;
    if (*at == '%') continue;
    if (*at != 's') return false;
    ++strings;
  }
  return strings == 2;
}

}  // namespace

int VLIBFileHash2File(FILE *stream, const char *section, const VLIBSZHASH *hash, const char *format) {
  if (stream == nullptr || !VLIBIKeyValueFormatCheck(format) || (format && !takesExactlyKeyAndValue(format))) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, "file_hash2file", __LINE__);
    return -1;
  }
  if (format == nullptr) format = "%s=%s\n";
  if (section != nullptr && fprintf(stream, "[%s]\n", section) < 0) {
    VLIBErrSet(VLIB_ERR_WRITE, "file_hash2file", __LINE__);
    return -1;
  }
  if (hash == nullptr) return 0;
  const VLIBSZHASHPAIR *pairs = VLIBISzHashPairs(hash);
  for (int slot = 0; slot < hash->slots; ++slot) {
    if (pairs[slot].key == 0) continue;
    if (fprintf(stream, format, VLIBISzHashText(hash, pairs[slot].key), VLIBISzHashText(hash, pairs[slot].value)) < 0) {
      VLIBErrSet(VLIB_ERR_WRITE, "file_hash2file", __LINE__);
      return -1;
    }
  }
  return 0;
}
