// Building shell command lines from paths: every path goes in as one
// single-quoted argument (ShellQuoted, vlib/str.h), and a command that does
// not fit its buffer is refused rather than run cut short.
#pragma once

#include <cstddef>

// Room for one command line: a path of the patch folder or the work volume
// quoted twice and a few words around it.
inline constexpr std::size_t kShellCommandSize = 256;

// printf into buffer (size bytes). 0, or -1 (logged, buffer emptied) when
// the command would not fit.
int UPDTFormatCommand(char *buffer, std::size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));
