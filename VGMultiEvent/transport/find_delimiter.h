// The multipart reader's search for a part delimiter in the receive buffer.
#pragma once

#include <cstddef>
#include <string_view>

// Where delimiter first starts in window at or after from, or npos: the
// answer of window.find(delimiter, from). No byte outside window is read.
// Where the compiler may use SSE2, 64 positions at a time are filtered by
// the delimiter's first and last byte and only the rare candidates are
// compared in full: on picture bytes that costs clearly less than finding
// each '-' and comparing from there, and a body of dashes or of repeated
// near-delimiters stays as fast. Elsewhere it is window.find itself.
size_t FindDelimiter(std::string_view window, std::string_view delimiter, size_t from);
