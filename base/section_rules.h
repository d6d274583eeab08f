// Internal to the base library: what a section writer may write without
// changing the file's format.
#pragma once

struct VLIBSZHASH;

// A section name with a line break or a bracket would not read back as the
// same section: false with VLIB_ERR_BAD_PARAMETER for those and for NULL.
bool VLIBISectionNameWritable(const char *name, const char *source, int line);
// Every pair of hash must be writable with format (NULL: "%s=%s\n"), see
// VLIBIKeyValueWritable; false with VLIB_ERR_BAD_PARAMETER. A NULL hash
// holds nothing to check.
bool VLIBIHashWritable(const VLIBSZHASH *hash, const char *format, const char *source, int line);
