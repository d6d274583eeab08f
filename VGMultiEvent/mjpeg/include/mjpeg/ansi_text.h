#pragma once
// The requests to the appliance go out as 8-bit text: the event's address,
// url and cookie are converted to the ANSI code page, as the stream and the
// rate request send them.

#include "mfc/cstring.h"

#include <string>

std::string AnsiText(const CString& text);
