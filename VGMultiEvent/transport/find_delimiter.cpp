#include "find_delimiter.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>

namespace {

constexpr size_t kBlock = 16;
constexpr size_t kStride = 4 * kBlock;

// One byte of 0xff for each of the 16 positions from at where the window
// holds the delimiter's first byte and, lastOffset further on, its last.
__m128i Candidates(const char *at, size_t lastOffset, __m128i first, __m128i last) {
  const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
  const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + lastOffset));
  return _mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last));
}

uint64_t Bits(__m128i candidates, int shift) {
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(candidates))) << shift;
}

}  // namespace

size_t FindDelimiter(std::string_view window, std::string_view delimiter, size_t from) {
  const size_t length = delimiter.size();
  if (length < 2 || from > window.size() || window.size() - from < length) return window.find(delimiter, from);
  const __m128i first = _mm_set1_epi8(delimiter.front());
  const __m128i last = _mm_set1_epi8(delimiter.back());
  const size_t lastOffset = length - 1;
  const char *base = window.data();
  size_t at = from;
  // A pass tries the kStride positions from at and so reads up to
  // lastOffset bytes beyond them; the few positions left at the end go to
  // window.find.
  while (window.size() - at >= kStride + lastOffset) {
    const char *block = base + at;
    const __m128i c0 = Candidates(block, lastOffset, first, last);
    const __m128i c1 = Candidates(block + kBlock, lastOffset, first, last);
    const __m128i c2 = Candidates(block + 2 * kBlock, lastOffset, first, last);
    const __m128i c3 = Candidates(block + 3 * kBlock, lastOffset, first, last);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(c0, c1), _mm_or_si128(c2, c3))) != 0) {
      // A candidate costs one compare of the delimiter's inner bytes at
      // most, so even a window of nothing but candidates (a body of dashes)
      // is searched in time bounded by its size times the delimiter's.
      for (uint64_t bits = Bits(c0, 0) | Bits(c1, 16) | Bits(c2, 32) | Bits(c3, 48); bits != 0; bits &= bits - 1) {
        const size_t candidate = at + static_cast<size_t>(__builtin_ctzll(bits));
        if (std::memcmp(base + candidate + 1, delimiter.data() + 1, length - 2) == 0) return candidate;
      }
    }
    at += kStride;
  }
  return window.find(delimiter, at);
}

#else

size_t FindDelimiter(std::string_view window, std::string_view delimiter, size_t from) {
  return window.find(delimiter, from);
}

#endif
