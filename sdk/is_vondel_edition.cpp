#include <cstdio>
#include <string_view>

#include "velt/model.h"
#include "vlib/file.h"

namespace {

// The hardware version the kernel reports; low-end boards end it in "-j".
constexpr const char *kHardwareVersionFile = "/proc/sys/kernel/velt_hw_version";

bool HardwareVersionIsLowEnd() {
  std::FILE *file = std::fopen(kHardwareVersionFile, "r");
  if (file == nullptr) return false;
  char line[100] = {};
  bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  if (!read) return false;
  std::string_view version(line);
  if (version.empty()) return false;
  version.remove_suffix(1);  // its newline, whatever the last character is
  return version.ends_with("-j");
}

}  // namespace

int VELTIsVondelEdition(void) {
  char model[100] = {};
  if (VLIBFileGetKeyValue("/etc.defaults/veltinfo.conf", "unique", model, sizeof model, 0) <= 0) return 0;
  std::string_view identifier(model);
  if (identifier.size() < 6) return 0;
  if (identifier.starts_with("sdkdebug")) return 1;
  if (identifier.ends_with("_vondel")) return 1;
  return HardwareVersionIsLowEnd() ? 1 : 0;
}
