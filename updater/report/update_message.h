// The message file "/tmp/update.message": the sentence shown to the user
// when the update stops for a reason the user can act on, as the key line
// extramsg="..." (key/value format of the settings files).
#pragma once

inline constexpr const char *kMessageFile = "/tmp/update.message";
inline constexpr const char *kMessageKey = "extramsg";

// Sets "extramsg" to text, creating the file (mode 0644) when missing. A
// symbolic link or anything but a regular file in its place is refused
// (logged). 1, or -1.
int UPDTSetExtraMessage(const char *text);
