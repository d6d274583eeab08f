#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include <unicode/putil.h>
#include <unicode/utypes.h>

#include "unicode_internal.h"

namespace {

// The system's own place for ICU's data package.
constexpr const char *kSystemDataFolder = "/usr/lib";

// The folder of the running program, or empty when it cannot be told.
std::string ProgramFolder() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string program(path, length);
  size_t slash = program.rfind('/');
  return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

}  // namespace

void VLIBIUnicodeChooseDataFolder() {
  static bool chosen = false;
  if (chosen) return;
  chosen = true;
  const char *named = std::getenv("ICU_DATA");
  if (named != nullptr && *named != '\0') return;  // ICU reads the variable itself
  // The update package ships the data beside the program: the appliance's
  // own package in /usr/lib is older than this ICU can read.
  std::string besideProgram = ProgramFolder();
  bool shipped = !besideProgram.empty() && access((besideProgram + U_ICUDATA_NAME ".dat").c_str(), R_OK) == 0;
  u_setDataDirectory(shipped ? besideProgram.c_str() : kSystemDataFolder);
}
