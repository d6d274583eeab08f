// The appliance programs are linked statically. glibc's static dlopen still
// loads a shared object, and with it the appliance's own C library beside
// the program's: that is how the mail child runs the appliance's mail
// library (and why it hands that library only blocks of the library's own
// malloc). Nothing else is loaded: ICU's plug-in loader and Berkeley DB ask
// too and are refused, as if no plug-in were configured. The link routes
// every dlopen of the program here (it wraps dlopen).
#include <cstring>

#include "veltsmtp/veltsmtp.h"

extern "C" void *__real_dlopen(const char *file, int mode);

extern "C" void *__wrap_dlopen(const char *file, int mode) {
  if (file != nullptr && std::strcmp(file, VELTSMTP_LIBRARY_PATH) == 0) return __real_dlopen(file, mode);
  return nullptr;
}
