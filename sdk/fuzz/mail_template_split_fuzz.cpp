// The split of a converted mail text into subject and body: any text, any
// buffer sizes; both results stay terminated within their buffers, and
// neither holds the "Subject:" line's end.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mail_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  int subjectSize = data[0] % 64 + 1, bodySize = data[1] % 128 + 1;
  std::string text(reinterpret_cast<const char *>(data + 2), size - 2);
  text = text.substr(0, text.find('\0'));
  std::vector<char> subject(subjectSize, 'x'), body(bodySize, 'x');
  int result = MailISplitSubject(text.c_str(), subject.data(), subjectSize, body.data(), bodySize);
  bool hasSubjectLine = [&] {
    size_t at = text.find("Subject:");
    return at != std::string::npos && text.find('\n', at) != std::string::npos;
  }();
  if ((result == 0) != hasSubjectLine) std::abort();
  if (result != 0) return 0;
  if (std::memchr(subject.data(), '\0', subjectSize) == nullptr || std::memchr(body.data(), '\0', bodySize) == nullptr)
    std::abort();
  if (std::strchr(subject.data(), '\n') != nullptr) std::abort();
  return 0;
}
