// Internal to the base library: the text rules of key/value and line files
// (comment lines, key text and value of a key line, trimming) and the
// formatting of key lines with a caller's "%s ... %s" format.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// A comment line starts with "#" or ";" in its very first column.
bool VLIBIIsCommentLine(std::string_view line);

// Removes tab, line feed, carriage return and space at both ends, then one
// pair of enclosing double quotes.
std::string_view VLIBITrimValue(std::string_view text);

// A key line cut into its parts.
struct VLIBIKeyLine {
  std::string_view keyAsWritten;              // the line up to the "=" that ends the key (or its line end)
  std::string_view key;                       // keyAsWritten trimmed like a value
  std::optional<std::string_view> valuePart;  // after that "=", up to "\n"; none without "="
};
// Splits line (not a comment) at the "=" that ends its key: the first one,
// or the second when the line starts with "=".
VLIBIKeyLine VLIBISplitKeyLine(std::string_view line);

// True when text holds a carriage return or a line feed.
bool VLIBIHasLineBreak(std::string_view text);

// True when format holds exactly two "%s" and no other conversion ("%%"
// aside): a format that is safe to fill with a key and a value.
bool VLIBIFormatTakesKeyAndValue(const char *format);

// True when a key line written with key reads back as key: it is not
// empty and holds no "=" and no line break, does not start or end with a
// blank, is not wrapped in double quotes and does not start a comment.
bool VLIBIKeyReadsBack(std::string_view key);

// Checks that format holds exactly two "%s" and no other conversion ("%%"
// aside), that key reads back (VLIBIKeyReadsBack) and that value can be
// written without breaking the line (no line break, no double quote in a
// quoted value). Sets
// VLIB_ERR_BAD_PARAMETER and returns false when not.
bool VLIBIKeyValueWritable(const char *format, std::string_view key, std::string_view value, const char *source,
                           int line);
// format with its first "%s" replaced by key and its second by value.
std::string VLIBIFormatKeyLine(const char *format, std::string_view key, std::string_view value);
