#include <cstring>

#include "crypt_str_crypt_setting.h"
#include "vlib/error.h"
#include "vlib/str.h"

constexpr const char *kSource = "crypt_str_crypt_setting";

// The scrambler's tables follow from these values; stored scrambled texts
// can only be read back with the same ones.
const VELTSTRCRYPTSETTING VELT_STR_CRYPT_DEFAULT_SETTING = {
    "vltscrmbl", "Vt", 5381u, 33u, 65521u,
};

namespace {

VELTSTRCRYPTSETTING setting = VELT_STR_CRYPT_DEFAULT_SETTING;

}  // namespace

const VELTSTRCRYPTSETTING &VELTIStrCryptSetting() { return setting; }

int VELTStrCryptSettingSet(const VELTSTRCRYPTSETTING *replacement) {
  if (replacement == nullptr) {
    setting = VELT_STR_CRYPT_DEFAULT_SETTING;
    return 0;
  }
  if (strnlen(replacement->keyText, sizeof replacement->keyText) != 9 ||
      strnlen(replacement->salt, sizeof replacement->salt) != 2 || replacement->modulus == 0 ||
      replacement->modulus > 0x10000) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  setting = *replacement;
  return 0;
}
