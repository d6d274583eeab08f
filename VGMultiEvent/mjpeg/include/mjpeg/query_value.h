#pragma once
// Values from the page (the login cookie) enter our request urls only in
// percent-encoded form, so they can neither end the value nor add
// parameters of their own.

#include "mfc/cstring.h"

// The UTF-8 bytes of the text, with every byte other than the letters,
// digits and "-._~" written as "%XX".
CString PercentEncoded(const wchar_t* text);

// True when the text holds a character that would end a request line or a
// header early (CR, LF); such a value is refused, not sent.
bool HoldsLineBreak(const CString& text);
