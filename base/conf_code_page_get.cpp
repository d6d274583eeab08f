/*
 * Reads the language code for a code page kind from /etc/veltinfo.conf and turns it into a
 * converter index stored through index; 0 on success, -1 with the library error set otherwise.
 */
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/unicode.h"

constexpr const char *kSource = "conf_code_page_get";

int VELTConfCodePageGet(int kind, int *index) {
  if (index == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  const char *key = kind == VLIB_CODEPAGE_MEDIA_SERVICE ? "codepage_mediaservice" : "codepage";
  char language[8];  // language codes have at most 7 characters
  int found = VLIBFileGetKeyValue("/etc/veltinfo.conf", key, language, sizeof language, 0);
  if (found < 0) return -1;
  // A missing key is reported as a bad parameter, replacing the not-found code that the lookup
  // set.
  if (found == 0) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  int converter = VLIBUnicodeCodepageValueParse(kind, language);
  if (converter < 0) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  *index = converter;
  return 0;
}
