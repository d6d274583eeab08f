#pragma once
// VolumeSetting: the control's one volume, 0 to 100, kept from one use of
// the control to the next in "volume.ini" of the settings folder (see
// player_settings.h): the value as UTF-16LE decimal digits, with no byte
// order mark and no line end. Load and Save take m_hMutex; so does every
// other reader and writer of m_nVolume.

#include <windows.h>

#include <string>

class VolumeSetting {
public:
    static constexpr int kDefaultVolume = 50;

    VolumeSetting();
    // Saves, then closes the mutex.
    ~VolumeSetting();
    VolumeSetting(const VolumeSetting&) = delete;
    VolumeSetting& operator=(const VolumeSetting&) = delete;

    // Reads the file when it opens: the number at its start as _wtoi reads
    // it, clamped to 0..100; a missing file keeps the value. Always 1.
    BOOL Load();
    // Writes the value; 0 when the file cannot be opened.
    BOOL Save();

    int m_nVolume = kDefaultVolume;
    HANDLE m_hMutex;
};

// The full path of "volume.ini"; empty while the settings folder is unknown.
std::wstring VolumeFilePath();
