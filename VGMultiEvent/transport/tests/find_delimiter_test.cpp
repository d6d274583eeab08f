// The delimiter search against std::string_view::find, from every start
// offset, over windows that sit flush against unreadable pages: a search
// that reads one byte before or after its window stops the test.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

#include "find_delimiter.h"

namespace {

const std::string kDelimiter = "--myboundary";

// Bytes that look like picture data: every value, dashes and line breaks
// among them.
std::string Noise(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (char &byte : bytes) {
    seed = seed * 1103515245 + 12345;
    byte = static_cast<char>(seed >> 16);
  }
  return bytes;
}

std::string Repeat(const std::string &piece, size_t count) {
  std::string bytes;
  for (size_t i = 0; i < count; ++i) bytes += piece;
  return bytes;
}

// Noise of the given size with the delimiter written over it at each offset.
std::string Planted(size_t size, std::initializer_list<size_t> offsets, const std::string &delimiter = kDelimiter) {
  std::string bytes = Noise(size, 99);
  for (const size_t offset : offsets) bytes.replace(offset, delimiter.size(), delimiter);
  return bytes;
}

// A copy of some bytes with an unreadable page right before it and one
// right after it.
class GuardedWindow {
 public:
  GuardedWindow(const std::string &bytes, bool flushWithEnd) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t dataPages = (bytes.size() + page - 1) / page;
    m_size = (dataPages + 2) * page;
    void *mapping = mmap(nullptr, m_size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return;
    m_mapping = static_cast<char *>(mapping);
    char *first = m_mapping + page;
    if (dataPages > 0 && mprotect(first, dataPages * page, PROT_READ | PROT_WRITE) != 0) return;
    char *start = flushWithEnd ? first + dataPages * page - bytes.size() : first;
    std::memcpy(start, bytes.data(), bytes.size());
    m_window = std::string_view(start, bytes.size());
    m_ready = true;
  }
  ~GuardedWindow() {
    if (m_mapping != nullptr) munmap(m_mapping, m_size);
  }
  GuardedWindow(const GuardedWindow &) = delete;
  GuardedWindow &operator=(const GuardedWindow &) = delete;

  bool ready() const { return m_ready; }
  std::string_view window() const { return m_window; }

 private:
  char *m_mapping = nullptr;
  size_t m_size = 0;
  std::string_view m_window;
  bool m_ready = false;
};

struct SearchCase {
  const char *name;
  std::string window;
  std::string delimiter = kDelimiter;
};

// Names the case in test listings.
void PrintTo(const SearchCase &c, std::ostream *out) { *out << c.name; }

class FindDelimiterTest : public testing::TestWithParam<SearchCase> {};

TEST_P(FindDelimiterTest, AnswersAsFindFromEveryOffset) {
  const std::string_view expectedWindow = GetParam().window;
  const std::string_view delimiter = GetParam().delimiter;
  for (const bool flushWithEnd : {true, false}) {
    SCOPED_TRACE(flushWithEnd ? "window against the next page" : "window against the page before");
    const GuardedWindow guarded(GetParam().window, flushWithEnd);
    ASSERT_TRUE(guarded.ready());
    for (size_t from = 0; from <= expectedWindow.size() + 1; ++from) {
      ASSERT_EQ(FindDelimiter(guarded.window(), delimiter, from), expectedWindow.find(delimiter, from))
          << "searching from " << from;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Searches, FindDelimiterTest,
    testing::Values(SearchCase{"empty", ""}, SearchCase{"shorter_than_delimiter", "--myboun"},
                    SearchCase{"delimiter_less_its_last_byte", "--myboundar"},
                    SearchCase{"only_the_delimiter", kDelimiter}, SearchCase{"noise_without_delimiter", Noise(700, 1)},
                    SearchCase{"at_start", Planted(300, {0})}, SearchCase{"at_end", Planted(300, {288})},
                    // Around the edges of the 16-byte blocks and of the 64 positions
                    // tried at a time, and in the few positions left at the end.
                    SearchCase{"straddling_blocks", Planted(400, {10, 27, 58, 120, 185, 250})},
                    SearchCase{"last_filtered_position", Planted(200, {63})},
                    SearchCase{"first_position_after_a_pass", Planted(200, {64})},
                    SearchCase{"in_the_tail", Planted(140, {70, 127})},
                    SearchCase{"back_to_back", Repeat(kDelimiter, 20)},
                    SearchCase{"after_extra_dashes", "x" + std::string(75, '-') + kDelimiter + "x"},
                    SearchCase{"all_dashes", std::string(500, '-')},
                    SearchCase{"repeated_near_delimiters", Repeat("--myboundar", 40) + kDelimiter + "--myboundar"},
                    // First and last byte in place, a difference in between.
                    SearchCase{"ends_match_middle_differs",
                               Repeat("-Xmyboundary", 10) + Repeat("--myboXndary", 10) + Repeat("--myboundaXy-", 10)},
                    SearchCase{"overlapping_near_delimiters", Repeat("--myboundary-myboundary", 10)},
                    SearchCase{"shortest_delimiter", Noise(300, 7) + "--x" + Repeat("-x-", 30), "--x"},
                    SearchCase{"delimiter_longer_than_a_pass", Planted(600, {5, 200}, "--" + std::string(100, 'b')),
                               "--" + std::string(100, 'b')},
                    SearchCase{"one_byte_delimiter", Noise(200, 3) + "-", "-"},
                    SearchCase{"empty_delimiter", Noise(100, 5), ""}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
