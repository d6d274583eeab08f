// The update log "/var/log/veltupdate.log": a time-stamped history of
// updates kept across runs, one line "%Y/%m/%d %H:%M:%S<tab>text" per event.
#pragma once

inline constexpr const char *kUpdateLogFile = "/var/log/veltupdate.log";
// A log larger than this is emptied when an update starts.
inline constexpr long long kUpdateLogLimitBytes = 10000;

// Appends one stamped line; a null text, or a line that cannot be written,
// is dropped.
void UPDTLogAppend(const char *text);
// Empties the log when it has grown past kUpdateLogLimitBytes. A missing log
// stays missing.
void UPDTLogTruncate(void);
