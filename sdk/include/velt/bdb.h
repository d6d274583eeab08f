// The record store: a thin layer over one Berkeley DB 1.85 B-tree file, with
// a cursor whose direction is a property of the handle, growable caller
// buffers, the stores' meta keys and the stored form of a string list.
// Every failure returns -1 (or NULL) after setting a code of vlib/error.h.
//
// Growable buffer pair: a call that returns data takes the address of the
// caller's buffer pointer and of its size. A NULL pointer is allocated, a
// short block enlarged with VELTCheckAndRealloc (never shrunk); after a get
// the size variable holds the length just copied. The caller frees the block
// with VELTBDbFree or free.
#pragma once

#include <sys/types.h>

#include <db_185.h>

struct VLIBSZLIST;

// How the next VELTBDbCursorGet moves.
enum : int {
  VELT_BDB_CURSOR = 1,  // smallest key at or above the key in the key buffer
  VELT_BDB_FIRST = 2,
  VELT_BDB_LAST = 3,
  VELT_BDB_NEXT = 4,  // on a handle that has not moved yet: the first record
  VELT_BDB_PREV = 5,  // on a handle that has not moved yet: the last record
};

// Every store file uses this page size, so the files and their size rules
// are the same on every file system and on both builds.
inline constexpr int VELT_BDB_PAGE_SIZE = 4096;

// Meta keys: a 4-byte int in the processor's byte order under a key that
// begins with "#", so they sort before every name and id key. The length is
// the key length passed to the store.
inline constexpr const char VELT_BDB_KEY_SYNC_TIME[] = "#VELT@SYNC@TIME";
inline constexpr int VELT_BDB_KEY_SYNC_TIME_LENGTH = 15;
inline constexpr const char VELT_BDB_KEY_DEPRECATED[] = "#VELT@DEPRECATED";
inline constexpr int VELT_BDB_KEY_DEPRECATED_LENGTH = 17;
inline constexpr const char VELT_BDB_KEY_EXPIRE_TIME[] = "#VELT@EXPIRE@TIME";
inline constexpr int VELT_BDB_KEY_EXPIRE_TIME_LENGTH = 17;
inline constexpr const char VELT_BDB_KEY_CURRENT_UID[] = "#CURRENT_UID";
inline constexpr int VELT_BDB_KEY_CURRENT_UID_LENGTH = 12;
inline constexpr const char VELT_BDB_KEY_CURRENT_GID[] = "#CURRENT_GID";
inline constexpr int VELT_BDB_KEY_CURRENT_GID_LENGTH = 12;
// Domain accounts count as fresh this many seconds after their load.
inline constexpr unsigned VELT_BDB_DOMAIN_FRESH_SECONDS = 300;

struct VELTBDB {
  DB *db;
  int cursorType;
};

// Opens (flags O_RDWR, or O_RDONLY) or creates (O_RDWR | O_CREAT, with
// mode) a B-tree store; duplicates 1 keeps every put of a key. The handle
// starts with cursor type NEXT.
VELTBDB *VELTBDbOpen(const char *path, int flags, int duplicates, mode_t mode = 0644);
// Closes the file and frees the handle; -1 (after freeing) when the close
// failed, or for a NULL handle.
int VELTBDbClose(VELTBDB *handle);
// Missing key: -1 with VLIB_ERR_NOT_FOUND.
int VELTBDbGet(VELTBDB *handle, const void *key, int keyLength, void **value, int *valueSize);
// Stores the pair; a key that begins with "#" replaces its older record
// also in a store with duplicates.
int VELTBDbSet(VELTBDB *handle, const void *key, int keyLength, const void *value, int valueLength);
// Removes every record of the key; missing key: -1 with VLIB_ERR_NOT_FOUND.
int VELTBDbDelete(VELTBDB *handle, const void *key, int keyLength);
// Removes the one record of a key whose value equals the given bytes, leaving
// the key's other duplicates; missing pair: -1 with VLIB_ERR_NOT_FOUND.
int VELTBDbDeleteDuplicate(VELTBDB *handle, const void *key, int keyLength, const void *value, int valueLength);
int VELTBDbCursorSetType(VELTBDB *handle, int type);
// The next record by the cursor type. With skip-meta 1, records whose key
// begins with "#" are passed over, and a FIRST, LAST or CURSOR cursor goes
// on in its direction (NEXT, PREV, NEXT). The end: -1 with
// VLIB_ERR_END_OF_RECORDS.
int VELTBDbCursorGet(VELTBDB *handle, int skipMeta, void **key, int *keySize, void **value, int *valueSize);
void VELTBDbFree(void *pointer);
// Makes *buffer hold at least needed bytes (see the header comment).
int VELTCheckAndRealloc(void **buffer, int *allocated, int needed);

int VELTBDbConfSyncTimeSet(VELTBDB *handle, int time);
// Into a new buffer the caller frees; the int is its first 4 bytes.
int VELTBDbConfSyncTimeGet(VELTBDB *handle, void **buffer);
int VELTBDbDeprecatedSet(VELTBDB *handle, int value);
// The stored mark, or -1 when it is missing or unreadable.
int VELTBDbDeprecatedGet(VELTBDB *handle);
// 1 when the sync time differs from time, 0 when equal, -1 when missing.
int VELTBDbIsNeedToRebuild(VELTBDB *handle, int time);
int VELTBDbDomainExpireTimeSet(VELTBDB *handle);
int VELTBDbDomainExpireTimeGet(VELTBDB *handle, void **buffer);
// 1 when the domain accounts must be loaded again, else 0.
int VELTBDbDomainIsNeedToRebuild(VELTBDB *handle);

// The list image: a copy of the list's block with 32-bit little-endian
// offsets in place of pointers. Pack gives a new heap block of size bytes.
void *VELTListDBPack(const VLIBSZLIST *list, int size);
// A new list from an image; an image whose words do not fit its size or
// whose last byte is not NUL is refused with VLIB_ERR_PARSE.
VLIBSZLIST *VELTListDBUnpack(const void *image, int size);
// Stores the list's image under "#" + the name lower-cased in ASCII.
int VELTListDBSet(VELTBDB *handle, const char *name, const VLIBSZLIST *list);

// The clock the stores read (sync-free times: shadow day, Samba change
// time, domain expiry). Tests fix it with VELTClockSet; 0 gives the real one.
long long VELTClockNow();
void VELTClockSet(long long fixedSeconds);

// Writes every changed page of the store to its file; 0 or -1.
int VELTBDbSync(VELTBDB *handle);
