#pragma once
// The MPEG-4 player's log lines: "[CMpeg4Player] ID=<event>, " and the
// message. They read the event record, so they are made only while the
// player holds one (and only with debug logging on).

#include "player/log_thread.h"
#include "player/mpeg4_player.h"

#define MPEG4_LOG_PREFIX L"[CMpeg4Player] ID=%d, "

template <typename... Args> void Mpeg4Log(const CEventInfo* record, const wchar_t* format, Args... args) {
    if (record)
        DebugLog(format, record->eventID, args...);
}

// The lines around one libvlc call: "prepare to do <name>." before it, and
// after it "finish doing <name>." or, when it failed and the call has a
// failure message, "<name> failure.".
inline void LogPrepare(const CEventInfo* record, const char* call) {
    Mpeg4Log(record, MPEG4_LOG_PREFIX L"prepare to do %S.", call);
}
inline void LogFinish(const CEventInfo* record, const char* call) {
    Mpeg4Log(record, MPEG4_LOG_PREFIX L"finish doing %S.", call);
}
inline void LogFailure(const CEventInfo* record, const char* call) {
    Mpeg4Log(record, MPEG4_LOG_PREFIX L"%S failure.", call);
}
