#pragma once
// What this process holds now, for tests that look for handles and memory
// left behind: the open handles and the committed private memory.

#include <windows.h>

#include <cstdint>

// The handles open in this process. Wine answers GetProcessHandleCount
// with 0, so the handle values a process can have are tried one by one;
// it costs a server call per value, so count now and then, not in a loop.
inline DWORD HandleCount() {
  // Wine hands out the lowest free value first; a test process stays far
  // below this many.
  constexpr uintptr_t kLastHandle = 1 << 13;
  DWORD count = 0;
  DWORD flags = 0;
  for (uintptr_t value = 4; value < kLastHandle; value += 4)
    count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) ? 1 : 0;
  return count;
}

// The committed private memory of the process (its heaps, stacks and
// private mappings), in bytes, from the regions of its address space.
inline unsigned long long PrivateBytes() {
  unsigned long long total = 0;
  MEMORY_BASIC_INFORMATION region{};
  for (const char *at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
       at = static_cast<const char *>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
    if (region.RegionSize == 0) break;
  }
  return total;
}
