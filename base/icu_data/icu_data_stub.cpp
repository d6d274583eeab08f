// An empty ICU common data package linked in place of ICU's own built-in
// data on the appliance: with nothing built in, ICU reads its data package
// "icudt72l.dat" from its data folder at run time (see
// unicode_choose_data_folder.cpp), which keeps the program small.
#include <unicode/udata.h>
#include <unicode/utypes.h>

#include <cstdint>

namespace {

// A package header followed by a table of contents with no items, in the
// layout ICU checks before it looks into a built-in package: the header's
// size and two magic bytes, the data information (a table of pointers,
// "ToCP", format 1), then the item count.
struct EmptyPackage {
  uint16_t headerSize;
  uint8_t magic1;
  uint8_t magic2;
  UDataInfo info;
  uint8_t padding[32 - 4 - sizeof(UDataInfo)];
  uint32_t itemCount;
  uint32_t reserved;
};
static_assert(sizeof(UDataInfo) == 20, "ICU's data information is 20 bytes");

}  // namespace

extern "C" U_EXPORT const EmptyPackage U_ICUDATA_ENTRY_POINT = {32,
                                                                0xda,
                                                                0x27,
                                                                {sizeof(UDataInfo),
                                                                 0,
                                                                 U_IS_BIG_ENDIAN,
                                                                 U_CHARSET_FAMILY,
                                                                 U_SIZEOF_UCHAR,
                                                                 0,
                                                                 {'T', 'o', 'C', 'P'},
                                                                 {1, 0, 0, 0},
                                                                 {0, 0, 0, 0}},
                                                                {},
                                                                0,
                                                                0};
