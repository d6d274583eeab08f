// The start arguments of a player's libvlc instance.
#include "player/mpeg4_player.h"
#include "player/player_settings.h"

#include <shlobj.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Ten fixed arguments, the plugin path and the video output; the debug count adds file logging,
// verbosity, the logger interface and the log file.
constexpr int kArguments = 12;
constexpr int kDebugArguments = 16;

// Formats into the argument's buffer with the runtime's own rules ("%S" a
// wide string), cut at 1023 characters.
template <typename... Args> void FormatArgument(char* buffer, const char* format, Args... args) {
    // The count is one below the buffer and the terminator is written afterwards, because
    // _snprintf leaves a full buffer unterminated.
    _snprintf(buffer, kVlcTextBytes - 1, format, args...);
    buffer[kVlcTextBytes - 1] = '\0';
}

}  // namespace

// The caller owns the array and its strings and must release them with FreeVlcArguments and the
// count returned here; on failure the count stays 0 and null is returned.
char** BuildVlcArguments(CMpeg4Player* player, int* count) {
    const int total = g_bPluginsDebug ? kDebugArguments : kArguments;
    *count = 0;
    auto** arguments = static_cast<char**>(calloc(total, sizeof(char*)));
    if (!arguments)
        return nullptr;
    for (int i = 0; i < total; ++i) {
        arguments[i] = static_cast<char*>(calloc(kVlcTextBytes, 1));
        if (!arguments[i]) {
            // Only the first i strings were allocated, so i is the count to free.
            FreeVlcArguments(i, arguments);
            return nullptr;
        }
    }

    // Zeroed, so a failed folder lookup leaves a terminated wide string for %S.
    wchar_t system[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_SYSTEM, nullptr, 0, system);
    const char* fixed[] = {"IEXPLORE.EXE", "-I",         "dummy",      "--no-one-instance",     "--no-video-title-show",
                           "--no-osd",     "--no-stats", "--volume=1", "--no-snapshot-preview", "--aspect-ratio=4:3"};
    int i = 0;
    for (const char* argument : fixed)
        FormatArgument(arguments[i++], "%s", argument);
    FormatArgument(arguments[i++], "--plugin-path=%S\\Plugins2", system);
    FormatArgument(arguments[i++], "%s", g_bOpenGL ? "--vout=opengl" : "--vout=direct3d");
    if (total == kDebugArguments) {
        FormatArgument(arguments[i++], "%s", "--file-logging");
        FormatArgument(arguments[i++], "%s", "-vvv");
        FormatArgument(arguments[i++], "%s", "--extraintf=logger");
        // Without event info the id is 0: mode 0 then logs to Plugins_LV_000.log, and event 7
        // gives Plugins_LV_007.log.
        const int eventId = player->m_pEventInfo ? player->m_pEventInfo->eventID : 0;
        switch (g_nPlayerMode) {
        case 0:
            // This is the last slot, so i is not advanced.
            FormatArgument(arguments[i], "--logfile=%S\\%s\\%s_%03d.log", g_szSettingsFolder, "Logs", "Plugins_LV",
                           eventId);
            break;
        case 2:
            FormatArgument(arguments[i], "--logfile=%S\\%s\\%s_%03d.log", g_szSettingsFolder, "Logs", "Plugins_MEP",
                           eventId);
            break;
        default:
            FormatArgument(arguments[i], "--logfile=%S\\%s\\%s.log", g_szSettingsFolder, "Logs", "Plugins_EP");
            break;
        }
    }
    *count = total;
    return arguments;
}

void FreeVlcArguments(int count, char** arguments) {
    if (!arguments)
        return;
    for (int i = 0; i < count; ++i)
        free(arguments[i]);
    free(arguments);
}
