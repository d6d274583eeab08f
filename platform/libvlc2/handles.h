#pragma once
// The three handles behind the opaque types of libvlc.h. Media and media
// players hold references to what they were made from, so each may be
// released in any order.

#include "libvlc2/libvlc.h"
#include "playback.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct libvlc_instance_t {
    int number = 0;
    std::atomic<int> references{1};
    std::vector<std::string> arguments;  // copies of argv
    std::string logFile;                 // set by --file-logging with --logfile=PATH
    ULONG_PTR gdiplusToken = 0;

    std::mutex mutex;  // guards the two below
    int volume = 100;
    bool mute = false;

    std::string Name() const;
    // Appends a line to the instance's log file, if it keeps one, with the
    // cookie's value left out of anything that looks like an address.
    void Log(const std::string& line);
    void AddReference() { ++references; }
    void Release();

private:
    std::mutex logMutex;
};

struct libvlc_media_t {
    int number = 0;
    std::atomic<int> references{1};
    libvlc_instance_t* instance = nullptr;
    std::string address;

    std::string Name() const;
    void AddReference() { ++references; }
    void Release();
};

struct libvlc_media_player_t {
    int number = 0;
    libvlc_media_t* media = nullptr;
    std::unique_ptr<Playback> playback;

    std::string Name() const;
};

// The name of a handle in the call log, or "null".
template <typename Handle> std::string NameOf(const Handle* handle) {
    return handle ? handle->Name() : "null";
}
