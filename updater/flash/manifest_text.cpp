#include "manifest_text.h"

#include <cinttypes>
#include <cstdio>
#include <string_view>

#include "checksum.h"

namespace {

// The first lines of the two forms with data lengths: the one with the
// check line last, and the one before it.
constexpr std::string_view kCheckedHeader =
    "# length crc-32 data-length name; the last line: crc-32 of all before it\n";
constexpr std::string_view kUncheckedHeader = "# length crc-32 data-length name\n";
constexpr std::string_view kCheckPrefix = "# crc-32 ";
constexpr size_t kHexDigits = 8;
// Enough for any copy's length, and never past an int64_t.
constexpr size_t kMaxLengthDigits = 18;
constexpr size_t kMaxNameLength = 16;

// The value of a hexadecimal digit, or 16 for any other character.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 16;
}

// The number that the first `digits` characters of text write in base, when
// they are all digits of it.
bool ReadDigits(std::string_view text, size_t digits, int base, uint64_t &value) {
  if (digits == 0 || digits > text.size()) return false;
  value = 0;
  for (size_t i = 0; i < digits; ++i) {
    int digit = DigitValue(text[i]);
    if (digit >= base) return false;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  return true;
}

// The field at the start of rest, up to (and without) the blank that ends
// it; rest then starts after that blank.
bool TakeField(std::string_view &rest, std::string_view &field) {
  size_t blank = rest.find(' ');
  if (blank == std::string_view::npos) return false;
  field = rest.substr(0, blank);
  rest.remove_prefix(blank + 1);
  return true;
}

bool TakeHex32(std::string_view &rest, uint32_t &value) {
  std::string_view field;
  uint64_t read = 0;
  if (!TakeField(rest, field) || field.size() != kHexDigits || !ReadDigits(field, kHexDigits, 16, read)) return false;
  value = static_cast<uint32_t>(read);
  return true;
}

// One line (without its line end) into name and record.
bool ParseLine(std::string_view line, bool withDataLength, std::string &name, SavedCopyRecord &record) {
  std::string_view rest = line, field;
  uint64_t length = 0;
  if (!TakeField(rest, field) || field.size() > kMaxLengthDigits || !ReadDigits(field, field.size(), 10, length))
    return false;
  record.length = static_cast<int64_t>(length);
  if (!TakeHex32(rest, record.checksum)) return false;
  if (withDataLength) {
    uint32_t dataLength = 0;
    if (!TakeHex32(rest, dataLength)) return false;
    record.dataLength = dataLength;
  }
  if (rest.empty() || rest.size() > kMaxNameLength || rest.front() == ' ') return false;
  name = rest;
  return true;
}

// The bytes of text before its check line, when its last line is one that
// checks them.
bool CheckedPart(std::string_view text, std::string_view &checked) {
  if (text.empty() || text.back() != '\n') return false;
  size_t start = text.rfind('\n', text.size() - 2);
  start = start == std::string_view::npos ? 0 : start + 1;
  std::string_view last = text.substr(start, text.size() - 1 - start);
  uint64_t recorded = 0;
  if (!last.starts_with(kCheckPrefix) || last.size() != kCheckPrefix.size() + kHexDigits ||
      !ReadDigits(last.substr(kCheckPrefix.size()), kHexDigits, 16, recorded))
    return false;
  checked = text.substr(0, start);
  return UPDTCrc32(0, checked.data(), checked.size()) == recorded;
}

}  // namespace

std::string UPDTManifestText(const std::vector<ManifestLine> &lines) {
  std::string text(kCheckedHeader);
  for (const ManifestLine &line : lines) {
    char fields[64];
    std::snprintf(fields, sizeof fields, "%" PRId64 " %08" PRIx32 " %08" PRIx32 " ", line.record.length,
                  line.record.checksum, static_cast<uint32_t>(line.record.dataLength));
    text += fields + line.name + "\n";
  }
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08" PRIx32 "\n", UPDTCrc32(0, text.data(), text.size()));
  return text + std::string(kCheckPrefix) + crc;
}

bool UPDTParseManifest(const std::string &text, bool dataLengthsWrittenBack,
                       std::map<std::string, SavedCopyRecord> &records, std::string *fault) {
  std::string_view body = text;
  bool withDataLength = true;
  bool checked = body.starts_with(kCheckedHeader);
  if (checked) {
    if (!CheckedPart(body, body)) {
      *fault = "its last line does not check the lines before it";
      return false;
    }
    body.remove_prefix(kCheckedHeader.size());
  } else if (body.starts_with(kUncheckedHeader)) {
    body.remove_prefix(kUncheckedHeader.size());
  } else {
    withDataLength = false;
  }
  records.clear();
  for (int number = 1; !body.empty(); ++number) {
    size_t end = body.find('\n');
    std::string_view line = body.substr(0, end);
    body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
    std::string name;
    SavedCopyRecord record;
    if (!ParseLine(line, withDataLength, name, record)) {
      *fault = "its record " + std::to_string(number) + " cannot be read";
      return false;
    }
    bool repeated = !records.insert_or_assign(name, record).second;
    if (!withDataLength || !dataLengthsWrittenBack) continue;
    if (repeated) {
      *fault = "it names [" + name + "] twice";
      return false;
    }
    // Without the check line a length past the copy may be damage; with it,
    // it is what our own writer took from the chip's table.
    if (!checked && record.dataLength > record.length) {
      *fault = "it gives [" + name + "] a data length past its copy";
      return false;
    }
  }
  return true;
}
