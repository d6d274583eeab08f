#pragma once
// The per-user settings of a control module: the folder "VeltSurveillance"
// under the user's application-data folder and the marker files in it.
// Each control module (DLL) has its own copy of these variables.

#include <windows.h>

#include <atomic>

class CLogThread;

constexpr int kSettingsPathChars = 1024;

// Full path of the settings folder; empty when the application-data folder
// could not be found. Written by LoadSettings on the starting control's
// user-interface thread, read by any thread afterwards.
extern wchar_t g_szSettingsFolder[kSettingsPathChars];

// Which marker files existed when LoadSettings last ran. They are read once
// per control start and not watched afterwards.
extern std::atomic<bool> g_bDebug;            // "debug": a log thread runs, every log call is made
extern std::atomic<bool> g_bPluginsDebug;     // "plugins.debug": libvlc keeps its own verbose log
extern std::atomic<bool> g_bOpenGL;           // "opengl": libvlc renders with OpenGL, else Direct3D
extern std::atomic<bool> g_bSyncPlayerLabel;  // "sync_player_label": each view gets a caption

// The module's one debug-log thread, null until a control starts with the
// "debug" marker. Once made it lives as long as the module (see log_thread.h).
extern std::atomic<CLogThread*> g_pLogThread;

// Which control hosts the player base: 0 (the video-output control keeps
// it), 1 or 2 (set by the event player control when it starts).
extern std::atomic<int> g_nPlayerMode;

// Set when the event player's dialog is destroyed and cleared when a new one
// is built. While set, the snapshot dialog and the player operations that
// would wait on the closing window return early.
extern std::atomic<bool> g_bClosing;

// Fills g_szSettingsFolder and the marker flags and creates the settings
// folder and its "Logs" folder when they are missing. Failures are not
// reported: missing markers read as absent.
void LoadSettings();

// Finds the user's application-data folder, writing at most MAX_PATH
// characters; S_OK on success. The system's lookup is the default; tests
// point it at a scratch folder. Returns the previous locator; null restores
// the system's.
using AppDataFolderLocator = HRESULT (*)(wchar_t* path);
AppDataFolderLocator SetAppDataFolderLocator(AppDataFolderLocator locator);
