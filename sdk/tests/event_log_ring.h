// An independent reader of the binary event logs, as a reader of the
// appliance sees them: the records from head to tail, following the wrap
// mark (or the end of the file) back to 16 once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eventlog {

inline uint32_t U16(const std::string &bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8;
}
inline uint32_t U32(const std::string &bytes, size_t at) { return U16(bytes, at) | U16(bytes, at + 2) << 16; }

struct Record {
  uint32_t offset = 0;  // in the file
  uint32_t level = 0, time = 0, eventId = 0;
  std::string user;
  std::string texts[4];
};

struct Ring {
  uint32_t head = 0, tail = 0;
  std::vector<Record> records;
  std::string error;  // empty when the file is a sound log
};

inline Ring ReadRing(const std::string &file) {
  Ring ring;
  // A writer killed before the header was whole left a log that the next
  // writer starts afresh: it reads as empty.
  if (file.size() < 16 && std::string("VELT").starts_with(file.substr(0, 4))) return ring;
  if (file.size() < 16 || file.compare(0, 4, "VELT") != 0) {
    ring.error = "no header";
    return ring;
  }
  ring.head = U32(file, 8);
  ring.tail = U32(file, 12);
  bool wrapped = ring.tail < ring.head;
  for (size_t at = ring.head, steps = 0; wrapped || at != ring.tail; ++steps) {
    if (steps > file.size()) return ring.error = "endless walk", ring;
    uint32_t length = at + 2 <= file.size() ? U16(file, at) : 0;
    if (length == 0) {
      if (!wrapped) return ring.error = "wrap mark inside unwrapped data at " + std::to_string(at), ring;
      wrapped = false;
      at = 16;
      continue;
    }
    if (length < 24 || at + length > file.size() || (!wrapped && at + length > ring.tail))
      return ring.error = "bad record at " + std::to_string(at), ring;
    Record record;
    record.offset = static_cast<uint32_t>(at);
    record.level = U16(file, at + 2);
    record.time = U32(file, at + 4);
    record.eventId = U32(file, at + 12);
    size_t text = at + 24 + U16(file, at + 8);
    record.user = file.substr(text, U16(file, at + 10));
    text += record.user.size();
    for (int i = 0; i < 4; ++i) {
      record.texts[i] = file.substr(text, U16(file, at + 16 + 2 * i));
      text += record.texts[i].size();
    }
    if (text != at + length) return ring.error = "texts do not fill the record at " + std::to_string(at), ring;
    ring.records.push_back(record);
    at += length;
  }
  return ring;
}

}  // namespace eventlog
