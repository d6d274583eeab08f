/*
 * Copies interface names from a network text into the caller's 16-byte slots. It skips the first
 * two lines, and from each later line it takes the text before the colon, without leading blanks
 * and tabs.
 */
#include <cstring>

#include "net_texts.h"

int VELTINetDevNamesRead(std::FILE *text, char names[][16], int capacity) {
  char line[512];
  int headers = 0;
  int count = 0;
  while (std::fgets(line, sizeof line, text) != nullptr) {
    if (headers < 2) {
      ++headers;
      continue;
    }
    char *colon = std::strchr(line, ':');
    if (colon == nullptr) continue;
    *colon = '\0';
    const char *name = line + std::strspn(line, " \t");
    size_t length = std::strlen(name);
    // A name of 16 or more characters would leave no room for its NUL. Lines past capacity are
    // still read, so that ferror reflects the whole stream.
    if (count >= capacity || length == 0 || length > 15) continue;
    std::memcpy(names[count], name, length + 1);
    ++count;
  }
  return std::ferror(text) ? -1 : count;
}
