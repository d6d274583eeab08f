#pragma once
// CMediaPlayer: the abstract player that each view drives, implemented by
// the MPEG-4 and the motion-JPEG player. The 23 virtual operations keep this
// order. BOOL results are 1 for success and 0 for failure.
//
// A player borrows the CEventInfo it is given in Init or SetSource (see
// event_info.h): the record stays valid until the player gets another one
// or is deleted.
//
// The view calls a player from its tick thread, from the user-interface
// thread and from its rate thread; the view's mutex serialises starting,
// stopping, pausing, zoom and pan. Every SetRate runs on the view's rate
// thread, so m_nRate is written there: the MPEG-4 player's under the view's
// mutex, the motion-JPEG player's (which waits for its appliance's answer
// without the view's mutex) under that player's own lock. The fields below
// have no lock of their own: each is guarded, if at all, by what its
// writers hold.

#include "player/event_info.h"

#include <windows.h>

class CMediaPlayer {
public:
    enum State { kNew = 0, kPlaying = 1, kStopped = 2, kPaused = 3 };

    // Each player's destructor calls its own Close.
    virtual ~CMediaPlayer() = default;
    virtual BOOL Init(HWND owner, RECT rect, const wchar_t* url, CEventInfo* info) = 0;
    // Stores the owner window and returns 0.
    virtual int SetOwner(HWND owner);
    // Releases what Init and SetSource made.
    virtual BOOL Close() = 0;
    virtual BOOL Play() = 0;
    // Sets the stopped state and returns 1; players call it at the event's end.
    virtual BOOL Stop();
    // Toggles between playing and paused.
    virtual BOOL Pause() = 0;
    // One step back or forward while paused.
    virtual BOOL StepBackward() = 0;
    virtual BOOL StepForward() = 0;
    virtual BOOL Seek(unsigned int frame) = 0;
    // Asks for a file name with SaveSnapshotDialog and saves the picture as JPEG.
    virtual BOOL Snapshot() = 0;
    virtual BOOL IsPlaying();
    // Kind 0: the event's frame count; 1: the current frame; others 0.
    virtual int GetPosition(int kind) = 0;
    // Draws the current picture; the base has nothing to draw.
    virtual BOOL Draw();
    virtual int GetState();
    // Places the picture in the owner's client area; an empty rectangle hides it.
    virtual BOOL SetRect(int left, int top, int right, int bottom) = 0;
    virtual BOOL Show(BOOL show) = 0;
    virtual BOOL SetVolume(int volume) = 0;  // 0 to 100
    // 1 normal; N > 1 is N times; -N is 1/N; 0 is taken as 1.
    virtual BOOL SetRate(int rate);
    virtual BOOL SetMute(BOOL mute) = 0;
    // Magnification 1 + level/10 for levels above 1, else 1: the crop keeps
    // its centre, shrinks to the source size over the factor, and stays
    // inside the source with even corners.
    virtual BOOL SetZoom(int level);
    // Moves the crop against a drag of (dx, dy), so the picture follows the
    // mouse; an axis that would leave the source stays where it is.
    virtual BOOL Pan(int dx, int dy);
    virtual BOOL SetSource(CEventInfo* info) = 0;

    HWND m_hOwner = nullptr;
    int m_nState = kNew;
    int m_nRate = 1;
    RECT m_rcCrop = {0, 0, 0, 0};  // the shown part of the source, in source pixels
    int m_nSourceHeight = 0;       // 0 until known
    int m_nSourceWidth = 0;
    double m_dZoomFactor = 1.0;
};
