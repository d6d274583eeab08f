// The library error code: every failing function of the base library and of
// the SDK records a code (0xNN00), the source file and line of the failing
// check, and a backtrace, then returns -1 or a null pointer. Callers read the
// code right after the failure and print it as "0x%04X".
#pragma once

using VLIBERRCODE = int;

enum : VLIBERRCODE {
  VLIB_ERR_BUFFER_SIZE = 0x0100,
  VLIB_ERR_OUT_OF_MEMORY = 0x0200,
  VLIB_ERR_PERMISSION = 0x0300,
  VLIB_ERR_LOCK = 0x0400,
  VLIB_ERR_UNLOCK = 0x0500,
  VLIB_ERR_NO_DEVICE = 0x0600,
  VLIB_ERR_FILE_NOT_FOUND = 0x0700,
  VLIB_ERR_OPEN = 0x0900,
  VLIB_ERR_READ = 0x0A00,
  VLIB_ERR_WRITE = 0x0B00,
  VLIB_ERR_LOCK_FOLDER = 0x0C00,
  VLIB_ERR_BAD_PARAMETER = 0x0D00,
  VLIB_ERR_NOT_IPV4 = 0x1000,
  VLIB_ERR_BAD_SHARE = 0x1200,
  VLIB_ERR_SHARE_EXISTS = 0x1300,
  VLIB_ERR_SHARE_NOT_FOUND = 0x1400,
  VLIB_ERR_BAD_GROUP_NAME = 0x1600,
  VLIB_ERR_GROUP_EXISTS = 0x1700,
  VLIB_ERR_GROUP_NOT_FOUND = 0x1800,
  VLIB_ERR_NO_FREE_GID = 0x1900,
  VLIB_ERR_BAD_USER_NAME = 0x1A00,
  VLIB_ERR_USER_EXISTS = 0x1C00,
  VLIB_ERR_USER_NOT_FOUND = 0x1D00,
  VLIB_ERR_NO_FREE_UID = 0x1F00,
  VLIB_ERR_NOT_FOUND = 0x2000,
  VLIB_ERR_SAMBA_SECTION = 0x2200,
  VLIB_ERR_STAT = 0x2700,
  VLIB_ERR_RENAME = 0x2800,
  VLIB_ERR_NO_SPACE = 0x2900,
  VLIB_ERR_CHILD = 0x2A00,
  VLIB_ERR_REMOVE = 0x3900,
  VLIB_ERR_MMAP = 0x3D00,
  VLIB_ERR_PARSE = 0x4000,
  VLIB_ERR_IO = 0x6C00,
  VLIB_ERR_CONVERSION = 0x8000,
  VLIB_ERR_CLOCK = 0x8100,
  VLIB_ERR_READ_ONLY = 0x8400,
  VLIB_ERR_ENUMERATION = 0x9800,
  VLIB_ERR_BAD_PATH = 0x9900,
  VLIB_ERR_INTERRUPTED = 0xAA00,
  VLIB_ERR_INVALID_ARGUMENT = 0xB100,
  VLIB_ERR_CURSOR = 0xB200,
  VLIB_ERR_STORE = 0xB300,
  VLIB_ERR_DELETE = 0xB400,
  VLIB_ERR_END_OF_RECORDS = 0xB500,
  VLIB_ERR_SHARE_TYPE = 0xB600,
  VLIB_ERR_GROUP_UNDELETABLE = 0xB700,
  VLIB_ERR_USER_UNDELETABLE = 0xB800,
  VLIB_ERR_ALREADY_SLAVE = 0xBB00,
  VLIB_ERR_NOT_SLAVE = 0xBC00,
  VLIB_ERR_BOND_FULL = 0xBD00,
  VLIB_ERR_NOT_MD_DEVICE = 0xBE00,
};

constexpr int VLIB_BACKTRACE_MAX_FRAMES = 64;

// The one process-wide error record (the libraries are single-threaded).
struct VLIBERRSTATE {
  VLIBERRCODE code;
  const char *file;
  int line;
  char **symbols;  // the frames' text lines, made when first printed or dumped
  int frameCount;
  void *frames[VLIB_BACKTRACE_MAX_FRAMES];
};

void VLIBErrSet(VLIBERRCODE code, const char *file, int line);
void VLIBErrSetCode(VLIBERRCODE code);
VLIBERRCODE VLIBErrGet();
const char *VLIBErrGetFile();
int VLIBErrGetLine();

void VLIBErrBacktraceFree();
void VLIBErrBacktracePrint();
void VLIBErrBacktraceDump();

// Appends message and a newline to the file at path (created when missing).
int VLIBErrorLogSet(const char *path, const char *message);
// Empties (or creates) the file at path.
int VLIBFileTruncate(const char *path);
