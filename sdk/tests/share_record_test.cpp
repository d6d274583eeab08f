// The share record and its stored value, the name and kind rules, the
// "guest ok"/"writeable" pairs, repeated list entries, and the section
// reader of the Samba configuration on small streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../share_internal.h"
#include "velt/share.h"
#include "vlib/error.h"
#include "vlib/szhash.h"
#include "vlib/szlist.h"

namespace {

// Builds a stack record that points at the caller's strings, so they must outlive it.
// Zero-initialising leaves every other string field null, and browseable is set to 1.
VELTSHARE Record(const char *name, const char *path, int fType = VELT_SHARE_READ_WRITE) {
  VELTSHARE share{};
  share.szName = const_cast<char *>(name);
  share.szPath = const_cast<char *>(path);
  share.fType = fType;
  share.browseable = 1;
  return share;
}

// One input for VELTShareAlloc and the error code it is expected to leave.
struct AllocCase {
  const char *what;
  VELTSHARE share;
  VLIBERRCODE code;  // 0: accepted
};

TEST(ShareAlloc, RefusesWhatCannotBeWrittenBackAsOneSection) {
  // Takes the share by value and swaps one string field through a pointer to member, so each case
  // starts from an unchanged base.
  auto with = [](VELTSHARE share, char *VELTSHARE::*field, const char *text) {
    share.*field = const_cast<char *>(text);
    return share;
  };
  VELTSHARE base = Record("data", "/volume1/data");
  // Each copy breaks exactly one rule, so a refusal can only come from that rule.
  VELTSHARE negative = base, ftype0 = base, ftype3 = base, ftype8 = base;
  negative.browseable = -1;
  ftype0.fType = 0;
  ftype3.fType = 3;
  ftype8.fType = 8;
  // A CR or LF in any stored string would start a new line in the written section, as "a\n[evil]"
  // would start a section, so all of them are refused.
  const AllocCase cases[] = {
      {"plain", base, 0},
      {"no path", Record("data", nullptr), VLIB_ERR_BAD_PARAMETER},
      {"empty name", Record("", "/v"), VLIB_ERR_BAD_PARAMETER},
      {"negative browseable", negative, VLIB_ERR_BAD_PARAMETER},
      {"fType 0", ftype0, VLIB_ERR_BAD_PARAMETER},
      {"fType 3", ftype3, VLIB_ERR_BAD_PARAMETER},
      {"fType 8", ftype8, VLIB_ERR_BAD_PARAMETER},
      {"LF in comment", with(base, &VELTSHARE::szComment, "a\n[evil]"), VLIB_ERR_BAD_PARAMETER},
      {"CR in path", with(base, &VELTSHARE::szPath, "/v\r"), VLIB_ERR_BAD_PARAMETER},
      {"LF in read list", with(base, &VELTSHARE::szReadList, "alice\nguest ok=yes"), VLIB_ERR_BAD_PARAMETER},
      {"LF in write list", with(base, &VELTSHARE::szWriteList, "a\n"), VLIB_ERR_BAD_PARAMETER},
      {"LF in invalid users", with(base, &VELTSHARE::szInvalidUsers, "\nb"), VLIB_ERR_BAD_PARAMETER},
      {"bracket in name", Record("da]ta", "/v"), VLIB_ERR_BAD_SHARE},
      {"relative path", Record("data", "data"), VLIB_ERR_BAD_PATH},
      {"path ending in a backslash", Record("data", "/v\\"), VLIB_ERR_BAD_PATH},
  };
  for (const AllocCase &c : cases) {
    // Clears the code first, so a code left by an earlier case cannot make this one pass.
    VLIBErrSetCode(0);
    VELTSHARE *copy = VELTShareAlloc(&c.share);
    EXPECT_EQ(copy != nullptr, c.code == 0) << c.what;
    if (c.code != 0) {
      EXPECT_EQ(VLIBErrGet(), c.code) << c.what;
    }
    // This is also reached when copy is null, for the refused cases.
    VELTShareFree(copy);
  }
}

TEST(ShareAlloc, LaysTheStringsFromTheBlockEndWithEmptyOnesOnTheNamesNul) {
  VELTSHARE share = Record("data", "/v");
  share.szComment = const_cast<char *>("");
  share.szReadList = const_cast<char *>("alice");
  VELTSHARE *copy = VELTShareAlloc(&share);
  ASSERT_NE(copy, nullptr);
  char *block = reinterpret_cast<char *>(copy);
  // Worked numbers: "data" takes 5 bytes, "/v" takes 3 and "alice" takes 6, each with its NUL. The
  // empty comment and null write list add nothing.
  EXPECT_EQ(copy->cbAlloc, static_cast<int>(sizeof(VELTSHARE) + 5 + 3 + 6));
  // The name fills the block's last 5 bytes, and each later string is laid directly in front of
  // the one before.
  EXPECT_EQ(copy->szName, block + copy->cbAlloc - 5);
  EXPECT_EQ(copy->szPath, copy->szName - 3);
  EXPECT_EQ(copy->szReadList, copy->szPath - 6);
  // Empty and null strings both come back as the name's own NUL, the block's final byte.
  EXPECT_EQ(copy->szComment, block + copy->cbAlloc - 1);
  EXPECT_EQ(copy->szWriteList, block + copy->cbAlloc - 1);
  EXPECT_STREQ(copy->szReadList, "alice");
  VELTShareFree(copy);
}

// The stored value is the same bytes on the 32-bit appliance and here.
TEST(ShareValue, PacksTheFixedLittleEndianLayout) {
  VELTSHARE share = Record("Data", "/v/d", VELT_SHARE_READ_ONLY);
  share.szComment = const_cast<char *>("c");
  share.szReadList = const_cast<char *>("r");
  share.ftpFlags = VELT_SHARE_FTP_DISABLE_MODIFY;
  int length = 0;
  // The value is heap memory, which the test frees with free().
  auto *value = static_cast<unsigned char *>(VELTShareDBPack(&share, &length));
  ASSERT_NE(value, nullptr);
  // 48 header bytes, then "r", "/v/d", "c", "Data" with their NULs.
  const std::string strings("r\0/v/d\0c\0Data\0", 14);
  // The 48 header bytes are 12 little-endian 32-bit words, then 14 string bytes, giving 62.
  ASSERT_EQ(length, 48 + 14);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(value) + 48, 14), strings);
  // Assembles each word from its bytes, so the check does not depend on the host's byte order.
  auto word = [&](int offset) {
    return value[offset] | value[offset + 1] << 8 | value[offset + 2] << 16 | value[offset + 3] << 24;
  };
  const int nameNul = length - 1 - 4;
  // Traced: "r" sits at 48, "/v/d" at 50, "c" at 55 and "Data" at 57, with its NUL at 61. String
  // offsets are stored minus 4 (57-4 for the name), and both empty lists point at the name's NUL
  // (61-4). After fType 1, browseable 1 and ftpFlags 2 come the length (62) and the length minus
  // 4.
  const int expected[12] = {0, 57 - 4, 55 - 4, 50 - 4, nameNul, nameNul, 48 - 4, 1, 1, 2, length, length - 4};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(word(4 * i), expected[i]) << "word at " << 4 * i;

  VELTSHARE *back = nullptr;
  ASSERT_EQ(VELTShareDBUnPack(value, length, &back), 0);
  EXPECT_STREQ(back->szName, "Data");
  EXPECT_STREQ(back->szComment, "c");
  EXPECT_STREQ(back->szPath, "/v/d");
  EXPECT_STREQ(back->szInvalidUsers, "");
  EXPECT_STREQ(back->szWriteList, "");
  EXPECT_STREQ(back->szReadList, "r");
  EXPECT_EQ(back->fType, 1);
  EXPECT_EQ(back->browseable, 1);
  EXPECT_EQ(back->ftpFlags, 2);
  // The block is reused for a smaller record and grown for a larger one.
  VELTSHARE *same = back;
  // The existing block is exactly large enough, so unpacking reuses it and the pointer does not
  // change.
  ASSERT_EQ(VELTShareDBUnPack(value, length, &back), 0);
  EXPECT_EQ(back, same);
  VELTShareFree(back);
  free(value);
}

TEST(ShareValue, UnpackRefusesValuesWhoseWordsOrStringsDoNotFit) {
  VELTSHARE share = Record("data", "/v");
  int length = 0;
  auto *good = static_cast<unsigned char *>(VELTShareDBPack(&share, &length));
  ASSERT_NE(good, nullptr);
  // Either one byte is overwritten, or an offset of -1 cuts the value to 40 bytes, shorter than
  // the 48-byte header.
  struct Damage {
    const char *what;
    int offset;  // -1: cut the value short
    unsigned char byte;
  };
  // Offsets 15 and 31 are the top bytes of the path-offset and fType words, so 0x80 makes those
  // words negative. Writing 0 at length-2 ends the name one byte early, so the name no longer ends
  // the value.
  const Damage damages[] = {
      {"first word not zero", 0, 1},          {"name offset past the end", 4, 0x7F},
      {"name offset into the header", 4, 8},  {"path offset far out", 15, 0x80},
      {"length word wrong", 40, 0x10},        {"record size wrong", 44, 0x11},
      {"last byte not NUL", length - 1, 'x'}, {"name does not end the value", length - 2, 0},
      {"negative fType", 31, 0x80},           {"cut short", -1, 0},
  };
  for (const Damage &d : damages) {
    // Works on a fresh copy for each damage, so exactly one fault is present at a time.
    std::vector<unsigned char> value(good, good + length);
    int size = length;
    if (d.offset < 0)
      size = 40;
    else
      value[d.offset] = d.byte;
    VELTSHARE *record = nullptr;
    VLIBErrSetCode(0);
    // Every damage gets the same answer: -1 with VLIB_ERR_PARSE.
    EXPECT_EQ(VELTShareDBUnPack(value.data(), size, &record), -1) << d.what;
    EXPECT_EQ(VLIBErrGet(), VLIB_ERR_PARSE) << d.what;
    VELTShareFree(record);
  }
  free(good);
}

TEST(ShareNames, FollowTheCharacterAndLengthRules) {
  const std::string thirtyTwo(32, 'a');
  std::string thirtyTwoWide;
  // Each two-byte UTF-8 character counts once, so 32 of them (64 bytes) pass while 33 fail. The
  // limit is in characters, not bytes.
  for (int i = 0; i < 32; ++i) thirtyTwoWide += "\xC3\xA9";
  // Blanks may appear only inside a name, and a leading '-' is refused. Bytes that are not UTF-8
  // are refused too.
  const struct {
    std::string name;
    int valid;
  } cases[] = {
      {"a", 1},
      {thirtyTwo, 1},
      {thirtyTwo + "a", 0},
      {thirtyTwoWide, 1},
      {thirtyTwoWide + "\xC3\xA9", 0},
      {"my data", 1},
      {"a.b-c_d", 1},
      {"-x", 0},
      {" x", 0},
      {"x ", 0},
      {"", 0},
      {"a/b", 0},
      {"a[b", 0},
      {"a]b", 0},
      {"a%b", 0},
      {"a\"b", 0},
      {"a,b", 0},
      {"a:b", 0},
      {"a\\b", 0},
      {"a\nb", 0},
      {"\xFF\xFE", 0},
  };
  for (const auto &c : cases) EXPECT_EQ(VELTShareNameIsValid(c.name.c_str()), c.valid) << c.name;
}

TEST(ShareKinds, UsbAndSataNamesAndTheEnumerationMask) {
  // "usbshare" may be followed by digits only and is matched in any case, while "usbbackup",
  // "satashare" and "satabackup" match only in lower case.
  const struct {
    const char *name;
    int kind;
  } cases[] = {
      {"usbshare", VELT_SHARE_KIND_USB},       {"usbshare3", VELT_SHARE_KIND_USB},
      {"USBShare12", VELT_SHARE_KIND_USB},     {"usbshare3a", VELT_SHARE_KIND_ORDINARY},
      {"usbbackup", VELT_SHARE_KIND_USB},      {"UsbBackup", VELT_SHARE_KIND_ORDINARY},
      {"satashare", VELT_SHARE_KIND_SATA},     {"satabackup", VELT_SHARE_KIND_SATA},
      {"SataShare", VELT_SHARE_KIND_ORDINARY}, {"data", VELT_SHARE_KIND_ORDINARY},
  };
  for (const auto &c : cases) {
    VELTSHARE share = Record(c.name, "/v");
    // Tries every mask from 1 to 7. A match returns 0 exactly when the mask holds the share's kind
    // bit, and -1 otherwise.
    for (int mask = 1; mask <= 7; ++mask)
      EXPECT_EQ(ShareDBEnumTypeMatched(&share, mask), (mask & c.kind) != 0 ? 0 : -1) << c.name << " " << mask;
  }
  VELTSHARE share = Record("data", "/v");
  // Masks outside 1..7 are refused by the callback itself, not treated as non-matches.
  for (int mask : {0, 8, -1}) {
    EXPECT_EQ(ShareEnumTypeMatchCallback(&share, mask), -1);
    EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  }
}

TEST(ShareAccess, GuestOkAndWriteableBothWays) {
  const struct {
    const char *guestOk, *writeable;
    int fType;
  } pairs[] = {{"yes", "yes", 2}, {"yes", "no", 1},   {"no", "no", 4},
               {"no", "yes", -1}, {"Yes", "yes", -1}, {"", "no", -1}};
  for (const auto &p : pairs)
    EXPECT_EQ(ShareFTypeGetFromConf(p.guestOk, p.writeable), p.fType) << p.guestOk << "/" << p.writeable;
  EXPECT_EQ(ShareFTypeGetFromConf(nullptr, "no"), -1);
  const struct {
    int fType;
    const char *guestOk, *writeable;
    VLIBERRCODE code;
  } back[] = {{4, "no", "no", 0},
              {2, "yes", "yes", 0},
              {1, "yes", "no", 0},
              {6, "no", "no", 0},
              {3, "yes", "yes", 0},
              {0, "", "", VLIB_ERR_BAD_PARAMETER},
              {8, "", "", VLIB_ERR_SHARE_TYPE}};
  for (const auto &b : back) {
    // Four bytes hold "yes" and its NUL.
    char guestOk[4] = "", writeable[4] = "";
    int result = ShareFTypeSetToConf(b.fType, guestOk, sizeof guestOk, writeable, sizeof writeable);
    EXPECT_EQ(result, b.code == 0 ? 0 : -1) << b.fType;
    if (b.code != 0) {
      EXPECT_EQ(VLIBErrGet(), b.code) << b.fType;
      continue;
    }
    EXPECT_STREQ(guestOk, b.guestOk) << b.fType;
    EXPECT_STREQ(writeable, b.writeable) << b.fType;
  }
}

TEST(ShareLists, RepeatedEntriesGoExactlyAndEmptyOnesVanish) {
  const struct {
    const char *text;
    int result;
    std::vector<std::string> entries;  // in any order
  } cases[] = {
      {"", 0, {}},
      {"alice", 1, {"alice"}},
      {"alice,bob,alice", 1, {"alice", "bob"}},
      {"alice,Alice", 1, {"alice", "Alice"}},
      {",,alice,,", 1, {"alice"}},
      {"@staff,john smith,@staff", 1, {"@staff", "john smith"}},
  };
  for (const auto &c : cases) {
    std::string text = c.text;
    EXPECT_EQ(RemoveSameUsers(text.data()), c.result) << c.text;
    // The call rewrites the text in place and may shorten it, so the string is cut at its first
    // NUL.
    text.resize(strlen(text.c_str()));
    std::vector<std::string> entries;
    // Splits on commas. For "a,b" the first pass takes "a" and moves start to 2; find then returns
    // npos, substr takes "b", and start is set past the end, which ends the loop. Empty text
    // yields no entries.
    for (size_t start = 0; !text.empty() && start <= text.size();) {
      size_t comma = text.find(',', start);
      entries.push_back(text.substr(start, comma - start));
      start = comma == std::string::npos ? text.size() + 1 : comma + 1;
    }
    std::sort(entries.begin(), entries.end());
    std::vector<std::string> expected = c.entries;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries, expected) << c.text;
  }
  EXPECT_EQ(RemoveSameUsers(nullptr), -1);
}

TEST(ShareLists, NamesWithBlanksAreQuotedForSambaAndUnquotedWhenRead) {
  // Entries holding a blank, tab or semicolon are quoted.
  EXPECT_EQ(ShareListToConf("alice,john smith,@sales team"), "alice,\"john smith\",\"@sales team\"");
  EXPECT_EQ(ShareListToConf(""), "");
  EXPECT_EQ(ShareListToConf("a;b,c\td"), "\"a;b\",\"c\td\"");
  EXPECT_EQ(ShareListToConf("\"x\",y"), "x,y");  // as Samba reads it, no quote in a name
  // Reading trims entries, drops every "nobody" in any case, and drops empty entries.
  EXPECT_EQ(ShareListFromConf("nobody, alice ,\"john smith\",NOBODY,,\"@sales team\",nobody"),
            "alice,john smith,@sales team");
  // Unquoted blanks, tabs and semicolons also separate entries, so john and smith come apart.
  EXPECT_EQ(ShareListFromConf("nobody alice;john smith\t\"\" nobody"), "alice,john,smith");
  // An entry whose quotes hold a comma is dropped whole.
  EXPECT_EQ(ShareListFromConf("alice,\"bob,carol\",dave"), "alice,dave");
  EXPECT_EQ(ShareListFromConf("nobody,nobody"), "");
}

TEST(ShareSections, ReservedNamesInAnyCase) {
  // Only global, home and printers are reserved, in any case. Near names such as "homes" and
  // "globals" are not.
  for (const char *name : {"global", "GLOBAL", "Home", "printers"}) EXPECT_EQ(VELTShareSectionTypeGet(name), 1);
  for (const char *name : {"homes", "data", "globals", ""}) EXPECT_EQ(VELTShareSectionTypeGet(name), 0);
  EXPECT_EQ(VELTShareSectionTypeGet(nullptr), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
}

// What the section reader hands over for one stream.
struct Seen {
  int type;
  std::string name;
  // False when the section could not be read. Its raw lines are still handed over.
  bool parsed;
  std::string content;  // reserved: the lines joined by "|"; share: sorted "key=value" pairs
  std::string raw;      // the raw lines joined by "|"
};

std::vector<Seen> ReadSections(const std::string &text, int *result) {
  // Reads the string as a stream without a temporary file. Mode "r" never writes through the
  // cast-away const.
  FILE *stream = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
  std::vector<Seen> seen;
  *result = ShareConfRead(stream, [&](ShareConfSection &section) {
    Seen s{section.type, section.name, section.parsed, "", ""};
    if (section.parsed && section.type == VELT_SHARE_SECTION_RESERVED) {
      for (int i = 0; i < section.lines->count; ++i)
        s.content += (i ? "|" : "") + std::string(SzVLIBSzListGet(section.lines, i));
    } else if (section.parsed) {
      VLIBSZLIST *keys = PslVLIBSzListAlloc(VLIB_SZLIST_MIN_SIZE);
      VLIBSzHashEnumKey(section.keys, &keys);
      // Sorts the keys bytewise, so the content string does not depend on the hash's order.
      VLIBSzListSort(keys, VLIB_SZLIST_SORT_BYTES);
      for (int i = 0; i < keys->count; ++i)
        s.content += (i ? "|" : "") + std::string(SzVLIBSzListGet(keys, i)) + "=" +
                     SzVLIBSzHashGetValue(section.keys, SzVLIBSzListGet(keys, i));
      VLIBSzListFree(keys);
    }
    for (size_t i = 0; i < section.raw.size(); ++i) s.raw += (i ? "|" : "") + section.raw[i];
    seen.push_back(s);
    // Zero lets the read go on. A non-zero return stops it, as the next test shows.
    return 0;
  });
  fclose(stream);
  return seen;
}

TEST(ShareConfReader, SplitsTheStreamIntoSectionsAndMarksTheOnesThatFail) {
  int result = 0;
  // The line before the first header yields no section, so six sections come back.
  std::vector<Seen> seen = ReadSections(
      "before=first\n"
      "[Global]\n"
      "  workgroup = WG \n"
      "\n"
      "[data]  \n"
      " path = /v/data\n"
      "comment=\"a = b\"\n"
      "path=/v/other\n"
      "\n"
      "[broken]\n"
      "path=/v/b\n"
      "# note\n"
      "read list=x\n"
      "[]\n"
      "x=y\n"
      "[a]b]\n"
      "\tpath=/v/%s%n\n"
      "[empty]\n"
      "   \n",
      &result);
  ASSERT_EQ(result, 0);
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].type, VELT_SHARE_SECTION_RESERVED);
  // Reserved content keeps the header name without brackets and trimmed lines, and the blank line
  // becomes an empty last item. Raw keeps the untrimmed text.
  EXPECT_EQ(seen[0].content, "Global|workgroup = WG|");
  EXPECT_EQ(seen[0].raw, "[Global]|  workgroup = WG |");
  EXPECT_EQ(seen[1].name, "data");
  EXPECT_TRUE(seen[1].parsed);
  // Keys and values are trimmed and surrounding quotes dropped. The later "path" replaces the
  // earlier one.
  EXPECT_EQ(seen[1].content, "comment=a = b|path=/v/other");
  EXPECT_EQ(seen[2].name, "broken");
  EXPECT_FALSE(seen[2].parsed);  // the comment line fails the section
  EXPECT_EQ(seen[2].raw, "[broken]|path=/v/b|# note|read list=x");
  EXPECT_FALSE(seen[3].parsed);  // no name
  EXPECT_EQ(seen[3].raw, "[]|x=y");
  // The name runs to the last ']' on the header line. '%' in a value passes through untouched.
  EXPECT_EQ(seen[4].name, "a]b");
  EXPECT_EQ(seen[4].content, "path=/v/%s%n");
  // A section of blank lines still parses, with no keys.
  EXPECT_TRUE(seen[5].parsed);
  EXPECT_EQ(seen[5].content, "");
}

TEST(ShareConfReader, AStopOfTheCallerEndsTheRead) {
  // Twelve is the literal's length without its NUL.
  FILE *stream = fmemopen(const_cast<char *>("[a]\nx=1\n[b]\n"), 12, "r");
  int calls = 0;
  // The callback's -1 becomes the read's result, and section [b] is never handed over.
  EXPECT_EQ(ShareConfRead(stream, [&](ShareConfSection &) { return ++calls == 1 ? -1 : 0; }), -1);
  EXPECT_EQ(calls, 1);
  fclose(stream);
}

}  // namespace
