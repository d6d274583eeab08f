/*
 * Keeps the volume in a small file in the settings folder. Load reads UTF-16 decimal text and
 * clamps it to 0..100, Save writes the current value back, and the destructor saves once more.
 * Each call holds the object's mutex for the whole file access through a scope guard, which also
 * releases it on early return.
 */
#include "volume_setting.h"

#include "player/player_settings.h"

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

namespace {

// Load reads at most this many wchar_t units; the buffer has one more unit for the terminator.
constexpr int kMaxReadUnits = 1024;

class MutexHold {
public:
    explicit MutexHold(HANDLE mutex) : m_hMutex(mutex) { WaitForSingleObject(m_hMutex, INFINITE); }
    ~MutexHold() { ReleaseMutex(m_hMutex); }
    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;

private:
    HANDLE m_hMutex;
};

int ClampVolume(int volume) {
    return volume < 0 ? 0 : volume > 100 ? 100 : volume;
}

}  // namespace

std::wstring VolumeFilePath() {
    if (!g_szSettingsFolder[0])
        return {};
    // An empty path makes Load keep the value and makes Save fail.
    return std::wstring(g_szSettingsFolder) + L"\\volume.ini";
}

VolumeSetting::VolumeSetting() : m_hMutex(CreateMutexW(nullptr, FALSE, nullptr)) {}

VolumeSetting::~VolumeSetting() {
    Save();
    if (m_hMutex)
        CloseHandle(m_hMutex);
}

BOOL VolumeSetting::Load() {
    MutexHold hold(m_hMutex);
    const std::wstring path = VolumeFilePath();
    FILE* file = path.empty() ? nullptr : _wfopen(path.c_str(), L"rb");
    if (!file)
        return 1;
    wchar_t text[kMaxReadUnits + 1] = {};
    // Units are 2 bytes on Windows, as the file stores them.
    const size_t units = fread(text, sizeof(wchar_t), kMaxReadUnits, file);
    // The text is terminated after the units actually read, so a short or empty file still gives a
    // valid string for _wtoi.
    text[units] = L'\0';
    fclose(file);
    m_nVolume = ClampVolume(_wtoi(text));
    return 1;
}

BOOL VolumeSetting::Save() {
    MutexHold hold(m_hMutex);
    const std::wstring path = VolumeFilePath();
    FILE* file = path.empty() ? nullptr : _wfopen(path.c_str(), L"wb");
    if (!file)
        return 0;
    wchar_t text[16];
    // Any int needs at most 11 characters, so 16 units always hold it; only the digits are
    // written, without the terminator.
    const int units = swprintf(text, 16, L"%d", m_nVolume);
    fwrite(text, sizeof(wchar_t), units > 0 ? static_cast<size_t>(units) : 0, file);
    fclose(file);
    return 1;
}
