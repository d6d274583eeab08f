#pragma once

// Base64 (standard alphabet, "=" padding, no line breaks) of a NUL-terminated
// text in a new malloc'ed NUL-terminated buffer that the caller frees; null
// when memory runs out.
char *Base64Encode(const char *text);
