/*
 * Exposes SzBase64EncodeOneLine to C callers, reading length bytes of text as unsigned bytes.
 */
#include "veltsmtp/veltsmtp.h"
#include "vlib/str.h"

extern "C" char *SzBase64Encode(const char *text, int length) {
  return SzBase64EncodeOneLine(reinterpret_cast<const unsigned char *>(text), length);
}
