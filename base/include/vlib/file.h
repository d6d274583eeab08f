// Key/value and line files: settings files of "key=value" lines and plain
// line files shared with the other programs of the appliance. Readers take
// one key, one line or a set of keys; writers change one key or one line at
// a time through a temporary file in the same folder that is renamed over
// the target, so readers never see a half-written file. These functions take
// no lock (but VELTINFOSetKeyValue): writers sharing a file with other
// processes take the file locks of vlib/lock.h around them.
//
// Text rules:
//  - a comment line starts with "#" or ";" in its very first column;
//  - the key text of a line is the text before its first "=", trimmed of
//    blanks and one pair of double quotes (a line starting with "=" has its
//    key between the first and the second "=");
//  - the value is the rest of the line after that "=", trimmed of blanks and
//    then of one pair of enclosing double quotes.
// Keys, values and line texts holding a carriage return or a line feed are
// refused by the writers (they would split one line into two).
#pragma once

struct VLIBSZLIST;
struct VLIBSZHASH;

// Line options.
enum : int {
  OP_FIND_LAST = 0x1,      // use the last matching line instead of the first
  OP_FIND_PREFIX = 0x2,    // the line must begin with the pattern
  OP_FIND_SUFFIX = 0x4,    // the line (without its "\n") must end with it
  OP_ADD_AFTER = 0x200,    // VLIBFileAddLine: insert after the matching line
  OP_FIND_NOCASE = 0x400,  // compare Unicode upper-cased copies
};

// The default line format (key, then value) and the one of the appliance's
// settings file.
inline constexpr const char *VLIB_KEY_VALUE_FORMAT = "%s=%s\n";
inline constexpr const char *VLIB_QUOTED_KEY_VALUE_FORMAT = "%s=\"%s\"\n";

// 1 when line is not a comment and its key text equals key, else 0. Cuts
// line in place at its first "=", so that it then holds the key as written.
int VLIBFileLineKeyMatch(char *line, const char *key);
// 1 when the non-comment line matches pattern under the OP_FIND_* flags.
int VLIBFileLineMatch(const char *line, const char *pattern, int flags);

// Value of key (OP_FIND_LAST: of the last key line with a value) copied
// into buffer. Returns its length + 1 (buffer NULL and size 0: only that);
// 0 with VLIB_ERR_NOT_FOUND when absent or empty after "="; -1 otherwise.
int VLIBFileGetKeyValue(const char *file, const char *key, char *buffer, int size, int flags);
// The first (OP_FIND_LAST: last) matching line without its "\n".
int VLIBFileGetLine(const char *file, const char *pattern, char *buffer, int size, int flags);
// 1 when key's value equals expected ignoring ASCII case, 0 when it
// differs or the read fails, absentResult when the key is absent or empty.
int VLIBFileCheckKeyValue(const char *file, const char *key, const char *expected, int absentResult);
// Reads the pairs split at any of separators into *hash (only the wanted
// keys, each from its first line, when wanted is a non-empty list). Returns
// the number of pairs the hash holds.
int VLIBFileGetKeys(const char *file, const VLIBSZLIST *wanted, VLIBSZHASH **hash, const char *separators);

// Writers. Each rewrites the file safely; a failure leaves it untouched. A
// missing file is created (mode 0600) by the writers that say so.

// Sets key to value with format (NULL: VLIB_KEY_VALUE_FORMAT): the first
// key line is rewritten, later ones dropped, an absent key appended; a
// missing file is created. Returns 1 or -1.
int VLIBFileSetKeyValue(const char *file, const char *key, const char *value, const char *format = nullptr);
// Drops every key line of key: the number dropped, 0 with
// VLIB_ERR_NOT_FOUND (file unchanged) when there was none, or -1.
int VLIBFileRemoveKey(const char *file, const char *key);
// Replaces every occurrence of oldText by newText in every line: the number
// of replacements, 0 with VLIB_ERR_NOT_FOUND, or -1.
int VLIBFileReplaceSubStr(const char *file, const char *oldText, const char *newText);
// Replaces the first (OP_FIND_LAST: last) matching line by text, or drops
// it when text is NULL; a missing file is created holding text. 1, 0 with
// VLIB_ERR_NOT_FOUND, or -1.
int VLIBFileSetLine(const char *file, const char *pattern, const char *text, int flags);
// Inserts szLine before (OP_ADD_AFTER: after) the first (OP_FIND_LAST: last)
// line matching szKey; without a pattern first in the file (OP_ADD_AFTER:
// at its end). A missing file is created holding the line. 1, 0 with
// VLIB_ERR_NOT_FOUND, or -1.
int VLIBFileAddLine(const char *szFile, const char *szKey, const char *szLine, int flag);
// Removes the file: the platform's result.
int VLIBFileUnlink(const char *path);

// Sets key in "/etc/veltinfo.conf" (quoted format) under the exclusive
// "lock_veltinfo" lock. 0 or -1.
int VELTINFOSetKeyValue(const char *key, const char *value);
