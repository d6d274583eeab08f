// The instance: its start options, its log file, and the stored sound
// settings.
#include "call_record.h"
#include "handles.h"
#include "libvlc2/cookie_redaction.h"

#include <objidl.h>  // before GDI+, which needs it under WIN32_LEAN_AND_MEAN
#include <gdiplus.h>

#include <cstring>

namespace {

// Options that take no value, and prefixes of those that carry one after "=".
constexpr const char* kFlags[] = {"--no-one-instance",
                                  "--no-video-title-show",
                                  "--no-osd",
                                  "--no-stats",
                                  "--no-snapshot-preview",
                                  "--file-logging",
                                  "-v",
                                  "-vv",
                                  "-vvv"};
// Each prefix is matched with starts_with and its value is not checked, so "--volume=" with
// nothing after it is accepted, while "--vout" without "=" is not.
constexpr const char* kValued[] = {
    "--volume=", "--aspect-ratio=", "--plugin-path=", "--vout=", "--extraintf=", "--logfile="};

// Flags must match exactly and valued options only by prefix, so "--volume=80" is known through
// "--volume=" but "-vvvv" is unknown.
bool KnownOption(const std::string& option) {
    for (const char* flag : kFlags) {
        if (option == flag)
            return true;
    }
    for (const char* prefix : kValued) {
        if (option.starts_with(prefix))
            return true;
    }
    return false;
}

// Checks the options after the program name ("-I" takes the next entry as
// the interface's name) and finds the log file they ask for.
bool ReadOptions(const std::vector<std::string>& arguments, std::string& logFile) {
    // The log file is set only when "--file-logging" appears. A "--logfile=" without it leaves
    // logFile untouched, and when several "--logfile=" entries appear the last one wins, whatever
    // their order relative to the flag.
    bool fileLogging = false;
    std::string path;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // "-I" as the last entry fails; otherwise the entry after it is skipped unchecked, so
        // {"prog", "-I", "dummy"} is accepted.
        if (option == "-I") {
            if (++i == arguments.size())
                return false;
            continue;
        }
        if (!KnownOption(option))
            return false;
        if (option == "--file-logging")
            fileLogging = true;
        if (option.starts_with("--logfile="))
            path = option.substr(std::strlen("--logfile="));
    }
    if (fileLogging)
        logFile = path;
    return true;
}

// Builds the logged argument text as the count followed by every entry, the program name included;
// {"prog", "-v"} gives "2, prog, -v".
std::string Joined(const std::vector<std::string>& arguments) {
    std::string text = std::to_string(arguments.size());
    for (const std::string& argument : arguments)
        text += ", " + argument;
    return text;
}

}  // namespace

std::string libvlc_instance_t::Name() const {
    return HandleName("instance", number);
}

// An empty logFile turns logging off. Each line reopens the file in append mode, creating it if
// needed, and an open failure drops the line without reporting it. The mutex keeps one instance's
// lines from interleaving.
void libvlc_instance_t::Log(const std::string& line) {
    if (logFile.empty())
        return;
    std::lock_guard lock(logMutex);
    HANDLE file = CreateFileA(logFile.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const std::string text = "libvlc2: " + WithoutCookieValue(line) + "\r\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// The last release shuts down the GDI+ session this instance started in libvlc_new and then
// deletes it; media objects hold references of their own, so this runs only after every one of
// them is released.
void libvlc_instance_t::Release() {
    if (--references > 0)
        return;
    Log(Name() + " released");
    Gdiplus::GdiplusShutdown(gdiplusToken);
    delete this;
}

extern "C" {

// A null record is allowed here, as it is by libvlc_exception_raised.
void libvlc_exception_init(libvlc_exception_t* exception) {
    if (exception)
        *exception = libvlc_exception_t{0, 0, nullptr};
}

int libvlc_exception_raised(const libvlc_exception_t* exception) {
    return exception && exception->raised;
}

// The arguments are gathered before BeginCall so that even a scripted failure logs them; a null
// entry is logged and checked as "".
libvlc_instance_t* libvlc_new(int argc, const char* const* argv, libvlc_exception_t* exception) {
    std::vector<std::string> arguments;
    for (int i = 0; argv && i < argc; ++i)
        arguments.emplace_back(argv[i] ? argv[i] : "");
    if (!BeginCall(exception, "libvlc_new", Joined(arguments)))
        return nullptr;
    if (argc < 1 || !argv) {
        Raise(exception, kBadArgument, "no arguments");
        return nullptr;
    }
    std::string logFile;
    if (!ReadOptions(arguments, logFile)) {
        Raise(exception, kUnknownOption, "unknown option");
        return nullptr;
    }
    // Each instance starts its own GDI+ session. On failure the instance is deleted before it gets
    // a handle number, so no number is used up.
    auto* instance = new libvlc_instance_t;
    Gdiplus::GdiplusStartupInput startup;
    if (Gdiplus::GdiplusStartup(&instance->gdiplusToken, &startup, nullptr) != Gdiplus::Ok) {
        delete instance;
        Raise(exception, kOutOfMemory, "cannot start GDI+");
        return nullptr;
    }
    instance->number = NextHandleNumber("instance");
    instance->arguments = std::move(arguments);
    instance->logFile = std::move(logFile);
    instance->Log(instance->Name() + " made with " + std::to_string(argc) + " arguments");
    return instance;
}

void libvlc_release(libvlc_instance_t* instance) {
    LogCall("libvlc_release", NameOf(instance));
    if (instance)
        instance->Release();
}

void libvlc_audio_set_volume(libvlc_instance_t* instance, int volume, libvlc_exception_t* exception) {
    if (!BeginCall(exception, "libvlc_audio_set_volume", NameOf(instance) + ", " + std::to_string(volume)))
        return;
    // A null instance is reported with the same range message; the bounds are inclusive, so 0 and
    // 200 are accepted.
    if (!instance || volume < 0 || volume > 200)
        return Raise(exception, kBadArgument, "volume out of range");
    std::lock_guard lock(instance->mutex);
    instance->volume = volume;
}

int libvlc_audio_get_mute(libvlc_instance_t* instance, libvlc_exception_t* exception) {
    if (!BeginCall(exception, "libvlc_audio_get_mute", NameOf(instance)))
        return 0;
    if (!instance) {
        Raise(exception, kBadArgument, "no instance");
        return 0;
    }
    std::lock_guard lock(instance->mutex);
    return instance->mute;
}

void libvlc_audio_set_mute(libvlc_instance_t* instance, int mute, libvlc_exception_t* exception) {
    if (!BeginCall(exception, "libvlc_audio_set_mute", NameOf(instance) + ", " + std::to_string(mute)))
        return;
    if (!instance)
        return Raise(exception, kBadArgument, "no instance");
    std::lock_guard lock(instance->mutex);
    // Any nonzero value is stored as true, so set_mute(5) makes get_mute return 1.
    instance->mute = mute != 0;
}

}  // extern "C"
