// Section files ("[name]" header lines, each followed by the key lines of
// its section) and many-key changes of key/value files. They follow the
// text rules and the safe rewrite of vlib/file.h and take no lock.
#pragma once

#include <cstddef>

struct VLIBSZHASH;

// 1 when line starts with "[" and its last non-blank character is "]".
int VLIBFileIsSection(const char *line, size_t length);
// 1 when line is exactly "[" name "]" followed only by blanks, 0 when not,
// -1 with VLIB_ERR_BAD_PARAMETER for NULL arguments.
int VLIBFileMatchSection(const char *line, size_t length, const char *name);

// Adds the key lines of the first section named section to *hash (comment
// lines skipped). Returns the number of pairs the hash then holds, or -1.
int VLIBFileGetSection(const char *file, const char *section, VLIBSZHASH **hash);
// Appends the section with hash's pairs to the end of an existing file, in
// place. 1, 0 when the section already exists (file unchanged), or -1.
int ErrVLIBFileAddSection(const char *file, const char *section, VLIBSZHASH *hash, const char *format);
// Rewrites file without the section's headers and key lines (its comment
// lines stay); with flags bit 0x1 the section is written anew in place of
// its header, named newName (NULL: the old name), from hash. 1 when found,
// 0 with VLIB_ERR_NOT_FOUND when not, -1.
int VLIBFileModifySection(const char *file, const char *section, const char *newName, VLIBSZHASH *hash, int flags,
                          const char *format);
// VLIBFileModifySection with flags 0x1 (a NULL hash is refused).
int ErrVLIBFileSetSection(const char *file, const char *section, const char *newName, VLIBSZHASH *hash,
                          const char *format);
// In one rewrite: drops the first line of each key in removeKeys, rewrites
// the first line of each key in setKeys and appends the keys of setKeys not
// met. Handled keys are removed from their hash. A missing file is created
// with mode 0644. Returns the number of lines written or dropped, or -1.
int VLIBFileSetKeys(const char *file, VLIBSZHASH *setKeys, VLIBSZHASH *removeKeys, const char *format);
