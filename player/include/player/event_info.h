#pragma once
// CEventInfo: one recorded event as the web page describes it.
//
// Ownership rule: the view that owns a record creates and deletes it, and a
// player that is given the record only borrows it. The player keeps the
// pointer and reads it in later operations, so the owner keeps the record
// alive (and unchanged under the player's lock) until the player has been
// given another record or has been deleted.

#include "mfc/cstring.h"

class CEventInfo {
public:
    CEventInfo() = default;
    ~CEventInfo() = default;

    int mediaType = 0;  // 0 motion JPEG, 1 MPEG-4
    int width = 0;      // picture area of the view, in pixels
    int height = 0;     // the view's height without its caption
    CString ip;         // the appliance's address
    int port = 0;       // the appliance's web server port
    CString user;       // basic-authentication user; nothing fills it
    CString password;   // its password; nothing fills it
    int eventID = 0;    // the event on the appliance; the ID in player log lines
    CString eventName;
    CString url;  // stream address, built when the event starts
    unsigned int startFrame = 0;
    unsigned int startTime = 0;  // whole seconds
    unsigned int endTime = 0;    // whole seconds
    unsigned int frameCount = 0xFFFFFFFFu;
    unsigned int timeStamp = 0;  // passed on in the stream request
    CString cookie;              // the login cookie sent with the stream requests
    int hasAudio = 0;
    int isCrossSite = 0;  // passed on in the stream requests; always 0
};
