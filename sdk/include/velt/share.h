// The share store: a cache of the share sections of the appliance's Samba
// configuration "/usr/velt/etc/smb.conf" in one record-store file under
// "/tmp", built from the file, rebuilt when it changes behind its back, and
// dumped back to it whole; and the share record the SDK passes around.
// Failures return -1 (or NULL) with a code of vlib/error.h.
#pragma once

#include <cstdio>

#include "velt/bdb.h"

struct VLIBSZHASH;
struct VLIBSZLIST;

// One share: the header followed by its six strings, each with its NUL; an
// empty string points at a NUL of the block, so readers always get a text.
// Freed with VELTShareFree.
struct VELTSHARE {
  char *szName;
  char *szComment;
  char *szPath;          // absolute
  char *szInvalidUsers;  // valid-user lists: comma texts
  char *szWriteList;
  char *szReadList;
  int fType;       // VELT_SHARE_READ_ONLY, _READ_WRITE or _NO_ACCESS
  int browseable;  // 0 or 1
  int ftpFlags;    // VELT_SHARE_FTP_* bits
  int cbAlloc;     // capacity of the block (the cursor functions reuse it)
  int cbTotal;     // bytes of the record in the block
};

enum : int {
  VELT_SHARE_READ_ONLY = 1,
  VELT_SHARE_READ_WRITE = 2,
  VELT_SHARE_NO_ACCESS = 4,
  VELT_SHARE_FTP_DISABLE_LIST = 0x1,
  VELT_SHARE_FTP_DISABLE_MODIFY = 0x2,
  VELT_SHARE_FTP_DISABLE_DOWNLOAD = 0x4,
  // Kinds of VELTShareEnum's mask.
  VELT_SHARE_KIND_ORDINARY = 0x1,
  VELT_SHARE_KIND_USB = 0x2,
  VELT_SHARE_KIND_SATA = 0x4,
  VELT_SHARE_NAME_MAX_CHARACTERS = 32,
  VELT_SHARE_KEY_MAX = 492,           // an upper-cased name with its NUL
  VELT_SHARE_SECTION_NAME_MAX = 494,  // a section name as parsed, with its NUL
  // The stored value: a 4-byte zero, the 44-byte record header (32-bit
  // offsets counted from byte 4 in place of pointers), then the strings.
  VELT_SHARE_VALUE_HEADER = 48,
  VELT_SHARE_RECORD_HEADER = 44,
  // Section types of the parser and VELTShareSectionTypeGet.
  VELT_SHARE_SECTION_NONE = -1,
  VELT_SHARE_SECTION_SHARE = 0,
  VELT_SHARE_SECTION_RESERVED = 1,
};

struct VELTSHAREDB {
  VELTBDB *pShare;
};

inline constexpr const char *VELT_SHARE_DB_PATH = "/tmp/.db.veltshare.0957";
inline constexpr const char *VELT_SHARE_DB_TMP_PATH = "/tmp/.db.veltshare.tmp";
inline constexpr const char *VELT_SMB_CONF_FILE = "/usr/velt/etc/smb.conf";
inline constexpr const char *VELT_SMB_CONF_TMP_FILE = "/usr/velt/etc/smb.conf.tmp";

// The default store, opened, checked and rebuilt when needed; NULL when no
// complete store could be had.
VELTSHAREDB *VELTShareDBOpen();
// Opens the store file at path (building it from the Samba configuration
// first when it is missing, incomplete or unsafe): 1 after a build, 0 when
// opened as it was, -1. The old *handle is closed on success.
int VELTShareDBOpenFile(VELTSHAREDB **handle, const char *path);
// 1 when the store was reopened or rebuilt, 0 when unchanged, -1.
int VELTShareDBCheckAndRebuild(VELTSHAREDB **handle);
// Parses an open Samba configuration into the store; 0 or -1. A section
// that cannot be parsed or stored is kept as its lines (see below).
int VELTShareDBBuild(FILE *conf, VELTSHAREDB *handle);
// Stores one parsed section: a reserved section's line list, or a share
// made from its key hash. 0 or -1.
int ShareDBSetOne(VELTSHAREDB *handle, const VLIBSZLIST *lines, const VLIBSZHASH *keys, const char *name,
                  int sectionType);
// Empties the accumulator of the section type (the line list of a reserved
// section, the key hash of a share).
int ShareDBSectionReset(VLIBSZLIST *lines, VLIBSZHASH *keys, int sectionType);
// A new share record from one section's keys, its lists validated against
// the default group and user stores; NULL on failure.
VELTSHARE *ShareAllocFromConf(const char *name, const VLIBSZHASH *keys);
// fType from "guest ok" and "writeable", or -1.
int ShareFTypeGetFromConf(const char *guestOk, const char *writeable);
// "yes"/"no" for "guest ok" and "writeable" (buffers of at least 4 bytes).
int ShareFTypeSetToConf(int fType, char *guestOk, int guestOkSize, char *writeable, int writeableSize);
// The name of a section header line: the text after the first "[" (all of
// it when there is none), cut at its last "]", at most size - 1 bytes. 0, or
// -1 with 0x0D00 for NULL arguments, a size below 1 or an empty name.
int VELTShareParseSectionName(const char *line, char *buffer, int size);
// 1 for "global", "home" and "printers" in any case, 0 for a share, -1.
int VELTShareSectionTypeGet(const char *name);
void VELTShareDBClose(VELTSHAREDB *handle);
// Stores the share under its upper-cased name, replacing oldName's record
// when given; a name taken by another share: 0x1300. 0 or -1.
int VELTShareDBSet(VELTSHAREDB *handle, const char *oldName, const VELTSHARE *share);
int VELTShareDBDelete(VELTSHAREDB *handle, const char *name);
// 1 when the upper-cased key is stored (its stored name copied into buffer
// when given), 0 when not (0x1400) or on error.
int VELTShareDBCheckExists(VELTSHAREDB *handle, const char *key, int keyLength, char *buffer, int bufferSize);
// The next share in key order into the caller's reusable record; -1 with
// 0xB500 at the end.
int VELTShareDBCursorGet(VELTSHAREDB *handle, VELTSHARE **share);
// Regenerates "/usr/velt/etc/smb.conf" from the store; 0 or -1.
int VELTShareDBDump(VELTSHAREDB *handle);
// Records the Samba configuration's time (and identity) in the store.
int ShareDbConfSyncTimeSet(VELTSHAREDB *handle);

// Appends the names of the shares of the mask's kinds (1 to 7), under the
// shared Samba lock; their count, or -1.
int VELTShareEnum(VLIBSZLIST **list, int kindMask);
// The walk behind VELTShareEnum: start and end are both given or both NULL;
// match keeps a share when it returns 0.
struct VELTSHAREENUMFILTER {
  int (*start)(void *argument);
  int (*match)(const VELTSHARE *share, int kindMask);
  int (*end)(void *argument);
};
int ShareDBEnumInternal(VELTSHAREDB *handle, VLIBSZLIST **list, const VELTSHAREENUMFILTER *filter, void *argument,
                        int kindMask);
// 0 when the share is of a kind in the mask, -1 when not (0x0D00 for a mask
// outside 1..7).
int ShareDBEnumTypeMatched(const VELTSHARE *share, int kindMask);
int ShareEnumTypeMatchCallback(const VELTSHARE *share, int kindMask);
int ShareIsUsbShare(const char *name);
int ShareIsSataShare(const char *name);

// A checked copy of the record in one new block, or NULL.
VELTSHARE *VELTShareAlloc(const VELTSHARE *share);
// The stored value of a record from VELTShareAlloc, in a new block of
// *valueLength bytes; NULL on failure.
void *VELTShareDBPack(const VELTSHARE *share, int *valueLength);
// The record of a stored value in the caller's reusable block (*share NULL
// or a block whose cbAlloc is its capacity); 0, or -1 with 0x4000 for a
// value whose words or strings do not fit it.
int VELTShareDBUnPack(const void *value, int valueLength, VELTSHARE **share);
void VELTShareFree(void *share);
// Removes repeated entries of a comma text in place: 1, 0 for an empty
// text, -1.
int RemoveSameUsers(char *users);
int VELTShareNameIsValid(const char *name);
