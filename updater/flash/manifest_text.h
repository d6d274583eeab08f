// The text of the manifest in the work folder, in every form a run has
// written it:
//   now      a header line, one line "<length> <crc-32> <data length>
//            <name>" per saved copy, and a last line "# crc-32 <crc>",
//            the CRC-32 of every byte before it;
//   earlier  the header "# length crc-32 data-length name" and such lines,
//            without the last line;
//   first    lines "<length> <crc-32> <name>" only, no data lengths.
// Both builds read every field alike: the length in 1 to 18 decimal digits,
// the CRC-32 and the data length in exactly 8 hexadecimal ones, no sign,
// fields parted by one blank, and the name (1 to 16 characters) up to the
// line's end.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What the manifest holds of one saved copy.
struct SavedCopyRecord {
  int64_t length = 0;  // bytes of the copy: the whole partition
  uint32_t checksum = 0;
  int64_t dataLength = -1;  // the partition's data length, -1 when not recorded
};

struct ManifestLine {
  std::string name;
  SavedCopyRecord record;
};

// The manifest of lines in the form written now.
std::string UPDTManifestText(const std::vector<ManifestLine> &lines);

// The records of text by partition name, as written. A restore that writes
// the recorded data lengths back (the single chip) passes
// dataLengthsWrittenBack: a form with data lengths must then name each
// partition once, and the earlier form, without the check line, give none a
// data length past its copy's length (there such a length may be damage).
// false, with why in *fault, when the text is not a manifest of one of the
// forms, or its last line does not check the bytes before it.
bool UPDTParseManifest(const std::string &text, bool dataLengthsWrittenBack,
                       std::map<std::string, SavedCopyRecord> &records, std::string *fault);
