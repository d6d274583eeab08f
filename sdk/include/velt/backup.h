// Backup sets: network sets (to an rsync server) in "/etc/veltnetbkp.conf"
// and local sets (to an internal, USB or eSATA destination) in
// "/etc/veltlocalbkp.conf". Both are section files: a "[set name]" header
// per set, then one "\tkey=\"value\"\n" line per key. Keys this code does
// not know survive a rewrite of their set.
#pragma once

enum : int {
  BACKUP_TYPE_NETBKP = 0,
  BACKUP_TYPE_LOCALBKP = 1,
};

inline constexpr const char *VELT_NETBKP_CONF = "/etc/veltnetbkp.conf";
inline constexpr const char *VELT_LOCALBKP_CONF = "/etc/veltlocalbkp.conf";
// Set names are read into a buffer of this size (the name and its NUL).
inline constexpr int VELT_BACKUP_SET_NAME_SIZE = 196;

struct VLIBSZHASH;

// One network set; every string is the record's own copy, empty when the
// key is absent.
struct VELTNETBKPCONF {
  int last_bkp_status;  // -1 when absent
  int ssh;
  int blockbkp;
  int incrbkp;
  int server_type;  // 1 when absent
  char *set_name;
  char *bkp_server;
  char *bkp_ip;
  char *bkp_auth_user;
  char *server_pass;
  char *last_bkp_time;
  char *bkp_module;
  char *server_pass2;
  char *bkp_shares;
  char *bkp_apps;
};

// Local destinations ("dest_type" texts "internal", "usb", "esata",
// "usbbkp", "esatabkp").
enum : int {
  BACKUP_DEST_UNKNOWN = -1,
  BACKUP_DEST_INTERNAL = 0,
  BACKUP_DEST_USB = 1,
  BACKUP_DEST_ESATA = 2,
  BACKUP_DEST_USBBKP = 3,
  BACKUP_DEST_ESATABKP = 4,
};

struct VELTLOCALBKPCONF {
  int dest_type;  // BACKUP_DEST_*, -1 when absent or unknown
  int incrbkp;
  char *set_name;
  char *dest_id;
  char *dest_share;
  char *bkp_shares;
  char *bkp_apps;
  char *last_bkp_time;
  char *last_bkp_result;
};

// Reads every set of a kind (BACKUP_TYPE_NETBKP, any other kind the local
// sets) in file order into a new array of VELTNETBKPCONF* or
// VELTLOCALBKPCONF*. The number of records (0 and a NULL array when there
// is no set or no file), or -1.
int VELTBackupConfGetAll(void ***records, int kind);
// The number of section header lines of path: 0 for a missing file, -1
// (0x0900 unreadable, 0x0D00 NULL).
int VELTBackupConfSectionCount(const char *path);
// Writes one set: a new set (oldName NULL or empty, or an old set without
// keys) is appended, refused when its name exists; an existing one is
// replaced in place, renamed when the record's name differs (refused when
// the new name exists). Network sets: NULL strings keep the old value.
// Local sets: NULL strings are written empty. The network file stays 0600
// (it holds server passwords). 0 or -1.
int VELTNetBkpConfSetOne(const char *oldName, const VELTNETBKPCONF *set);
int VELTLocalBkpConfSetOne(const char *oldName, const VELTLOCALBKPCONF *set);
// A new record from a set's keys; NULL (0x0D00 bad arguments, 0x0200).
VELTNETBKPCONF *VELTNetBkpConfAlloc(const char *name, const VLIBSZHASH *keys);
VELTLOCALBKPCONF *VELTLocalBkpConfAlloc(const char *name, const VLIBSZHASH *keys);
// Free a record (NULL allowed), or an array of count records.
void VELTNetBkpConfFree(VELTNETBKPCONF *set);
void VELTLocalBkpConfFree(VELTLOCALBKPCONF *set);
void NetBkpConfArrayFree(VELTNETBKPCONF **sets, int count);
void LocalBkpConfArrayFree(VELTLOCALBKPCONF **sets, int count);
// The array free of kind (0 network, 1 local; other kinds free nothing).
void VELTBackupConfFreeAll(void **records, int count, int kind);
