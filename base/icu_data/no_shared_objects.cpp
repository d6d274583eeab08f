// The appliance programs are linked statically, and a static program can
// load a shared object only when the appliance's C library is the one it
// was linked with, which it is not. ICU's plug-in loader is the only caller
// of dlopen in them: its calls are routed here (the link wraps dlopen) and
// fail, as if no plug-in were configured.
extern "C" void *__wrap_dlopen(const char * /*file*/, int /*mode*/) { return nullptr; }
