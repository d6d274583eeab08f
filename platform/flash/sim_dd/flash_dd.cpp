// "/bin/dd" of a test root: copies with "if=", "of=", "bs=" and "count=" where either
// file is a simulated "/dev/mtd*" device, through the flash simulator, and
// hands every other command line to busybox dd unchanged.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "flash/flash_io.h"
#include "flash_sim.h"

namespace {

struct Copy {
  std::string input, output;
  size_t blockSize = 512;
  unsigned long long count = 0;  // blocks to copy, 0 for all
};

bool parse(int argc, char **argv, Copy &copy) {
  for (int i = 1; i < argc; ++i) {
    std::string_view operand(argv[i]);
    if (operand.starts_with("if=")) {
      copy.input = operand.substr(3);
    } else if (operand.starts_with("of=")) {
      copy.output = operand.substr(3);
    } else if (operand.starts_with("bs=")) {
      char *end = nullptr;
      unsigned long size = std::strtoul(argv[i] + 3, &end, 10);
      if (*end != '\0' || size == 0 || size > (64u << 20)) return false;
      copy.blockSize = size;
    } else if (operand.starts_with("count=")) {
      char *end = nullptr;
      copy.count = std::strtoull(argv[i] + 6, &end, 10);
      if (*end != '\0' || copy.count == 0) return false;
    } else {
      return false;
    }
  }
  return !copy.input.empty() && !copy.output.empty();
}

int fail(const std::string &what) {
  std::fprintf(stderr, "dd: %s: %s\n", what.c_str(), std::strerror(errno));
  return 1;
}

int copyThroughSimulator(const Copy &copy) {
  int in = FlashOpen(copy.input.c_str(), O_RDONLY);
  if (in < 0) return fail("can't open '" + copy.input + "'");
  bool toDevice = flashsim::deviceIndexOf(copy.output.c_str()) >= 0;
  int out = FlashOpen(copy.output.c_str(), toDevice ? O_WRONLY : O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) {
    FlashClose(in);
    return fail("can't open '" + copy.output + "'");
  }
  std::vector<char> block(copy.blockSize);
  unsigned long long records = 0;
  int status = 0;
  while (copy.count == 0 || records < copy.count) {
    ssize_t got = FlashRead(in, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      status = fail(copy.input);
      break;
    }
    if (got == 0) break;
    if (!FlashWriteAll(out, block.data(), static_cast<size_t>(got))) {
      status = fail(copy.output);
      break;
    }
    ++records;
  }
  FlashClose(in);
  if (FlashClose(out) != 0 && status == 0) status = fail(copy.output);
  std::fprintf(stderr, "%llu records in\n%llu records out\n", records, records);
  return status;
}

}  // namespace

int main(int argc, char **argv) {
  Copy copy;
  bool parsed = parse(argc, argv, copy);
  if (parsed && (flashsim::deviceIndexOf(copy.input.c_str()) >= 0 || flashsim::deviceIndexOf(copy.output.c_str()) >= 0))
    return copyThroughSimulator(copy);
  std::vector<char *> busybox{const_cast<char *>("dd")};
  for (int i = 1; i < argc; ++i) busybox.push_back(argv[i]);
  busybox.push_back(nullptr);
  execv("/bin/busybox", busybox.data());
  std::perror("dd: /bin/busybox");
  return 127;
}
