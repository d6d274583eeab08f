// The manifest's text in each form a run has written, read field by field
// as both builds must read it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>

#include "checksum.h"
#include "manifest_text.h"

namespace {

// The header alone decides which form the reader expects: under this one a manifest without a
// correct final check line is refused, as "NowCheckLineMissing" and "NowCheckLineWrong" show.
const std::string kCheckedHeader = "# length crc-32 data-length name; the last line: crc-32 of all before it\n";
// The form before the check line: no check line, and each line is judged alone, so a data length
// past the copy (0x40001 against a length of 262144, which is 0x40000) or a repeated name is
// refused.
const std::string kUncheckedHeader = "# length crc-32 data-length name\n";

// lines under the header of the form written now, with their check line.
std::string Checked(const std::string &lines) {
  // The CRC-32 covers the header and every line, seeded with 0; the check line is appended after,
  // so it never covers itself.
  std::string text = kCheckedHeader + lines;
  char check[32];
  // %08 with PRIx32 gives exactly 8 lowercase hexadecimal digits, padded with zeros, which is the
  // width the reader demands.
  std::snprintf(check, sizeof check, "# crc-32 %08" PRIx32 "\n", UPDTCrc32(0, text.data(), text.size()));
  return text + check;
}

// text with the last digit of its check line changed.
std::string WithWrongCheck(std::string text) {
  // The last character is the check line's newline, so size() - 2 is its final hexadecimal digit;
  // the text must end with a check line.
  char &digit = text[text.size() - 2];
  // Any digit other than '0' becomes '0', and '0' becomes '1', so the digit always differs and the
  // CRC no longer matches.
  digit = digit == '0' ? '1' : '0';
  return text;
}

// One manifest text, the flag handed to the reader, and what the reader must make of it.
struct TextCase {
  const char *name;
  std::string text;
  // Passed to UPDTParseManifest as its second argument: with true a repeated name in the checked
  // form is refused, with false the same text is read.
  bool dataLengthsWrittenBack;
  bool read;
  // -1 for the first form, whose lines carry no data-length field.
  int64_t redBootDataLength;  // when read
};

// Prints only the case's name, so a failing case is named instead of dumped byte by byte.
void PrintTo(const TextCase &param, std::ostream *out) { *out << param.name; }

class ManifestText : public testing::TestWithParam<TextCase> {};

TEST_P(ManifestText, IsReadOnlyAsWritten) {
  const TextCase &param = GetParam();
  std::map<std::string, SavedCopyRecord> records;
  std::string fault;
  // The fault text is shown when the result differs, to tell why the reader refused.
  ASSERT_EQ(UPDTParseManifest(param.text, param.dataLengthsWrittenBack, records, &fault), param.read) << fault;
  if (!param.read) {
    // A refusal must always come with a reason.
    EXPECT_FALSE(fault.empty());
    return;
  }
  // Records are keyed by name, so repeated lines that were read leave a single entry.
  ASSERT_EQ(records.count("RedBoot"), 1u);
  EXPECT_EQ(records["RedBoot"].length, 262144);
  EXPECT_EQ(records["RedBoot"].checksum, 0x1a2b3c4du);
  EXPECT_EQ(records["RedBoot"].dataLength, param.redBootDataLength);
}

// 262144 is decimal (0x40000, the copy's length); the checksum and the data length are 8
// hexadecimal digits each, with 0x3A448 within the copy.
const std::string kRedBoot = "262144 1a2b3c4d 0003a448 RedBoot\n";
const std::string kZImage = "1048576 0badf00d 000c5eda zImage\n";

// For example, "NowPastTheCopy" (0x40001 with the check line) is read as written, while
// "EarlierFormOneBytePastTheCopy" is refused; names of 16 characters are read and 17 are not.
INSTANTIATE_TEST_SUITE_P(
    Texts, ManifestText,
    testing::Values(
        TextCase{"Now", Checked(kRedBoot + kZImage), true, true, 0x3A448},
        TextCase{"NowUpperCaseHexadecimal", Checked("262144 1A2B3C4D 0003A448 RedBoot\n"), true, true, 0x3A448},
        TextCase{"NowCheckLineWrong", WithWrongCheck(Checked(kRedBoot)), true, false, 0},
        TextCase{"NowCheckLineMissing", kCheckedHeader + kRedBoot, true, false, 0},
        TextCase{"NowLineAfterTheCheckLine", Checked(kRedBoot) + kZImage, true, false, 0},
        TextCase{"NowCheckLineWithoutItsLineEnd", Checked(kRedBoot).substr(0, Checked(kRedBoot).size() - 1), true,
                 false, 0},
        TextCase{"NowRepeatedWrittenBack", Checked(kRedBoot + kRedBoot), true, false, 0},
        TextCase{"NowRepeatedNotWrittenBack", Checked(kZImage + kRedBoot + kRedBoot), false, true, 0x3A448},
        // With the check line a length past the copy is read as written (the
        // single chip's restore takes the copy's length); without it, it may
        // be damage.
        TextCase{"NowPastTheCopy", Checked("262144 1a2b3c4d 00040001 RedBoot\n"), true, true, 0x40001},
        TextCase{"NowTheWholeCopy", Checked("262144 1a2b3c4d 00040000 RedBoot\n"), true, true, 0x40000},
        TextCase{"NowPastTheCopyNotWrittenBack", Checked("262144 1a2b3c4d 00040001 RedBoot\n"), false, true, 0x40001},
        TextCase{"NowZero", Checked("262144 1a2b3c4d 00000000 RedBoot\n"), true, true, 0},
        TextCase{"EarlierForm", kUncheckedHeader + kRedBoot, true, true, 0x3A448},
        TextCase{"EarlierFormRepeated", kUncheckedHeader + kRedBoot + kRedBoot, true, false, 0},
        TextCase{"EarlierFormPastTheCopy", kUncheckedHeader + "262144 1a2b3c4d ffffffff RedBoot\n", true, false, 0},
        TextCase{"EarlierFormOneBytePastTheCopy", kUncheckedHeader + "262144 1a2b3c4d 00040001 RedBoot\n", true, false,
                 0},
        TextCase{"FirstForm", "262144 1a2b3c4d RedBoot\n" + std::string("1048576 0badf00d zImage\n"), true, true, -1},
        TextCase{"FirstFormRepeated", "262144 00000000 RedBoot\n262144 1a2b3c4d RedBoot\n", true, true, -1},
        TextCase{"FirstFormLastLineWithoutItsEnd", "262144 1a2b3c4d RedBoot", true, true, -1},
        TextCase{"FirstFormSixteenCharacterName", "262144 1a2b3c4d RedBoot\n1 00000000 sixteen-characte\n", true, true,
                 -1},
        TextCase{"FirstFormSeventeenCharacterName", "262144 1a2b3c4d RedBoot\n1 00000000 seventeen-charact\n", true,
                 false, 0},
        // Every field read alike by both builds: no sign, no prefix, no
        // blank more or less, exactly 8 hexadecimal digits.
        TextCase{"DataLengthOfNineDigits", Checked("262144 1a2b3c4d 10003a448 RedBoot\n"), true, false, 0},
        TextCase{"DataLengthOfSevenDigits", Checked("262144 1a2b3c4d 003a448 RedBoot\n"), true, false, 0},
        TextCase{"DataLengthSigned", Checked("262144 1a2b3c4d -003a448 RedBoot\n"), true, false, 0},
        TextCase{"DataLengthMinusOne", Checked("262144 1a2b3c4d -1 RedBoot\n"), true, false, 0},
        TextCase{"DataLengthWithPrefix", Checked("262144 1a2b3c4d 0x3a448 RedBoot\n"), true, false, 0},
        TextCase{"ChecksumOfNineDigits", Checked("262144 11a2b3c4d 0003a448 RedBoot\n"), true, false, 0},
        TextCase{"LengthSigned", Checked("+262144 1a2b3c4d 0003a448 RedBoot\n"), true, false, 0},
        TextCase{"LengthOfNineteenDigits", Checked("1000000000000262144 1a2b3c4d 0003a448 RedBoot\n"), true, false, 0},
        TextCase{"LengthInHexadecimal", Checked("4000a 1a2b3c4d 0003a448 RedBoot\n"), true, false, 0},
        TextCase{"TwoBlanks", Checked("262144  1a2b3c4d 0003a448 RedBoot\n"), true, false, 0},
        TextCase{"LeadingBlank", Checked(" 262144 1a2b3c4d 0003a448 RedBoot\n"), true, false, 0},
        TextCase{"NoName", Checked("262144 1a2b3c4d 0003a448 \n"), true, false, 0},
        TextCase{"EmptyLine", Checked(kRedBoot + "\n"), true, false, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// What the writer puts down is what the reader takes, field for field.
TEST(ManifestTextWritten, ReadsBackAsWritten) {
  // A name with a blank ("FIS Directory"), an all-ones checksum, and a 16-character name at the
  // longest accepted length.
  std::vector<ManifestLine> lines = {{"RedBoot", {262144, 0x1a2b3c4d, 0x3A448}},
                                     {"FIS Directory", {245760, 0xffffffff, 0}},
                                     {"sixteen-characte", {1, 0, 1}}};
  std::string text = UPDTManifestText(lines);
  // The writer puts down the current header, pads every data length to 8 digits and closes with
  // the check line, exactly as Checked builds it.
  EXPECT_EQ(text, Checked("262144 1a2b3c4d 0003a448 RedBoot\n245760 ffffffff 00000000 FIS Directory\n"
                          "1 00000000 00000001 sixteen-characte\n"));
  std::map<std::string, SavedCopyRecord> records;
  std::string fault;
  ASSERT_TRUE(UPDTParseManifest(text, true, records, &fault)) << fault;
  // As many records as lines, so no two names collapsed into one.
  ASSERT_EQ(records.size(), lines.size());
  for (const ManifestLine &line : lines) {
    EXPECT_EQ(records[line.name].length, line.record.length) << line.name;
    EXPECT_EQ(records[line.name].checksum, line.record.checksum) << line.name;
    EXPECT_EQ(records[line.name].dataLength, line.record.dataLength) << line.name;
  }
}

}  // namespace
