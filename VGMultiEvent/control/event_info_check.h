#pragma once
// What the control lets through of a page's event record. The control is
// safe for scripting, so any page can hand it a record: a record may make
// it fetch from the appliance it names, and no more.

#include <windows.h>
#include <oleauto.h>

// True when no text of the record holds CR, LF or NUL (anywhere in the
// BSTR's length), and a record that names an event (eventID not 0, so one
// the views will fetch) has a port of 1 to 65535 and an ip that is a host
// name or an address literal. A record without an event only clears a
// view's place; its ip and port are not used.
bool IsAcceptableEventInfo(BSTR cameraName, BSTR ip, unsigned long port, BSTR cookie, unsigned long eventID,
                           BSTR eventName);
