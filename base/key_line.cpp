/*
 * Applies the text rules of key lines: it spots comments, trims values, splits a line at the "="
 * that ends its key, and checks and fills a caller's format. ValueConversion is the single format
 * parser. VLIBIKeyValueWritable uses it to find the value's "%s", and VLIBIFormatKeyLine then
 * fills the format walking it the same way.
 */
#include "key_line.h"

#include <algorithm>

#include "vlib/error.h"

bool VLIBIIsCommentLine(std::string_view line) { return !line.empty() && (line.front() == '#' || line.front() == ';'); }

std::string_view VLIBITrimValue(std::string_view text) {
  constexpr std::string_view kBlanks = "\t\n\r ";
  size_t first = text.find_first_not_of(kBlanks);
  // An empty text, or one that is all blanks, gives an empty view.
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(kBlanks);
  text = text.substr(first, last - first + 1);
  // Only one pair of quotes is removed: `""a""` gives `"a"`, and a lone `"` stays as it is.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

VLIBIKeyLine VLIBISplitKeyLine(std::string_view line) {
  // withoutEnd is used only when there is no "=": the key then runs to the line end, and the "\n"
  // is left out.
  std::string_view withoutEnd = line.substr(0, line.find('\n'));
  size_t keyStart = 0;
  size_t equals = line.find('=');
  // A line starting with "=" has an empty first part: its key lies between
  // the first and the second "=".
  if (equals == 0) {
    // For "=a=b\n", equals becomes 2, so keyAsWritten is "=a", key is "a" and valuePart is "b".
    keyStart = 1;
    equals = line.find('=', 1);
  }
  VLIBIKeyLine parts;
  if (equals == std::string_view::npos) {
    parts.keyAsWritten = withoutEnd;
  } else {
    parts.keyAsWritten = line.substr(0, equals);
    size_t valueEnd = line.find('\n', equals + 1);
    // Without a "\n" the length is npos, so the value runs to the end of the line.
    parts.valuePart = line.substr(equals + 1, valueEnd == std::string_view::npos ? valueEnd : valueEnd - equals - 1);
  }
  // keyStart 1 drops the leading "=" of such a line before trimming.
  parts.key = VLIBITrimValue(parts.keyAsWritten.substr(std::min(keyStart, parts.keyAsWritten.size())));
  return parts;
}

bool VLIBIHasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

namespace {

// Position of the value's "%s" in format, or npos when the format does not
// hold exactly two "%s" and nothing else but "%%".
size_t ValueConversion(std::string_view format) {
  size_t found = 0;
  size_t second = std::string_view::npos;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    // "%%" is skipped whole, so its second "%" is not taken as the start of a conversion.
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++i;
    } else if (i + 1 < format.size() && format[i + 1] == 's') {
      if (++found == 2) second = i;
      ++i;
    } else {
      // Any other conversion, or a "%" as the last character, refuses the format.
      return std::string_view::npos;
    }
  }
  // For "%s=\"%s\"\n" this returns 4, the position of the second "%".
  return found == 2 ? second : std::string_view::npos;
}

}  // namespace

bool VLIBIFormatTakesKeyAndValue(const char *format) { return ValueConversion(format) != std::string_view::npos; }

// Comparing with the trimmed key refuses blanks at either end and a quote pair around the key,
// since a reader would strip both.
bool VLIBIKeyReadsBack(std::string_view key) {
  return !key.empty() && key.find('=') == std::string_view::npos && !VLIBIHasLineBreak(key) &&
         VLIBITrimValue(key) == key && !VLIBIIsCommentLine(key);
}

bool VLIBIKeyValueWritable(const char *format, std::string_view key, std::string_view value, const char *source,
                           int line) {
  std::string_view text = format;
  size_t valueAt = ValueConversion(text);
  // The value counts as quoted when a double quote stands right before its "%s"; a quote inside
  // the value would then end it early, so it is refused.
  bool quotedValue = valueAt != std::string_view::npos && valueAt > 0 && text[valueAt - 1] == '"';
  if (valueAt == std::string_view::npos || !VLIBIKeyReadsBack(key) || VLIBIHasLineBreak(value) ||
      (quotedValue && value.find('"') != std::string_view::npos)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, source, line);
    return false;
  }
  return true;
}

std::string VLIBIFormatKeyLine(const char *format, std::string_view key, std::string_view value) {
  std::string line;
  int conversions = 0;
  // The first "%s" takes key and every later one takes value; any other "%", including a trailing
  // one, is copied as it is.
  for (const char *at = format; *at != '\0'; ++at) {
    if (at[0] == '%' && at[1] == '%') {
      line += '%';
      ++at;
    } else if (at[0] == '%' && at[1] == 's') {
      line += conversions++ == 0 ? key : value;
      ++at;
    } else {
      line += *at;
    }
  }
  return line;
}
