/*
 * Builds the text SMTP needs from a mail record. Addresses are checked as local@domain, where both
 * parts are dot-atoms or the domain is a bracketed IP literal, and display names are checked for
 * line breaks. Base64 and EncodedWord encode non-ASCII text. Message assembles the From, To,
 * Subject and Date headers and the extra headers, then the body, with CRLF line ends and dot
 * stuffing in the body.
 */
#include "smtp_text.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

#include "base64_alphabet.h"

namespace veltsmtp {

namespace {

// RFC 5322's atext: letters, digits and "!#$%&'*+-/=?^_`{|}~".
bool IsAtomCharacter(char c) {
  // '\0' is excluded because strchr would match the string's terminator.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c != '\0' && std::strchr("!#$%&'*+-/=?^_`{|}~", c) != nullptr);
}

// Atoms joined by single dots.
bool IsDotAtom(std::string_view text) {
  // Rejects ".a", "a." and "a..b".
  if (text.empty() || text.front() == '.' || text.back() == '.' || text.find("..") != std::string_view::npos)
    return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || IsAtomCharacter(c); });
}

// An address in brackets: "[192.0.2.1]" or "[IPv6:2001:db8::1]". Any other
// text there could hold what ends the address for a server or a reader
// (">", ",", ";").
bool IsDomainLiteral(std::string_view text) {
  if (text.size() < 3 || text.front() != '[' || text.back() != ']') return false;
  std::string inside(text.substr(1, text.size() - 2));
  // Sized for IPv6, which also holds the 4 bytes of IPv4.
  unsigned char address[sizeof(in6_addr)];
  constexpr std::string_view kIpv6Tag = "IPv6:";
  // "[IPv6:2001:db8::1]" hands "2001:db8::1" to inet_pton as AF_INET6.
  if (!inside.starts_with(kIpv6Tag)) return inet_pton(AF_INET, inside.c_str(), address) == 1;
  return inet_pton(AF_INET6, inside.c_str() + kIpv6Tag.size(), address) == 1;
}

std::string Mailbox(const MailAddrNode &node) {
  // A null or empty name gives just "<address>".
  if (node.name == nullptr || node.name[0] == '\0') return std::string("<") + node.address + ">";
  return EncodedWord(node.name) + " <" + node.address + ">";
}

// Appends text with every line end made CRLF; with stuffing, a line that
// starts with "." gets a second one.
void AppendLines(std::string &out, std::string_view text, bool stuffing) {
  bool lineStart = true;
  for (char c : text) {
    // CR is dropped, so both "\n" and "\r\n" become one CRLF.
    if (c == '\r') continue;
    if (c == '\n') {
      out += "\r\n";
      lineStart = true;
      continue;
    }
    // A body line "." is sent as "..", so the server does not read it as the end of the data.
    if (lineStart && stuffing && c == '.') out += '.';
    out += c;
    lineStart = false;
  }
  // A last line without "\n" still gets a CRLF; empty text adds nothing.
  if (!lineStart) out += "\r\n";
}

}  // namespace

std::string Base64(std::string_view bytes) {
  std::string out;
  for (size_t at = 0; at < bytes.size(); at += 3) {
    // Example "Ma": count is 2 and group is 0x4D6100. That gives alphabet indices 19, 22 and 4,
    // then one '='.
    size_t count = bytes.size() - at < 3 ? bytes.size() - at : 3;
    unsigned group = static_cast<unsigned char>(bytes[at]) << 16;
    if (count > 1) group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
    if (count > 2) group |= static_cast<unsigned char>(bytes[at + 2]);
    out += VLIB_BASE64_ALPHABET[group >> 18 & 0x3F];
    out += VLIB_BASE64_ALPHABET[group >> 12 & 0x3F];
    out += count > 1 ? VLIB_BASE64_ALPHABET[group >> 6 & 0x3F] : '=';
    out += count > 2 ? VLIB_BASE64_ALPHABET[group & 0x3F] : '=';
  }
  return out;
}

bool IsOneAddress(const char *address) {
  if (address == nullptr) return false;
  std::string_view text = address;
  // The first '@' splits the address; in "a@b@c" the domain "b@c" is neither a dot-atom nor a
  // literal.
  size_t at = text.find('@');
  if (at == std::string_view::npos) return false;
  std::string_view domain = text.substr(at + 1);
  return IsDotAtom(text.substr(0, at)) && (IsDotAtom(domain) || IsDomainLiteral(domain));
}

// A null name passes; CR or LF could begin a new header line.
bool DisplayNameIsSafe(const char *name) { return name == nullptr || std::strpbrk(name, "\r\n") == nullptr; }

std::string EncodedWord(std::string_view text) { return "=?UTF-8?B?" + Base64(text) + "?="; }

std::string Message(const VELTSMTP &mail, std::time_t now) {
  // from is dereferenced, so it must not be null.
  std::string out = "From: " + Mailbox(*mail.from) + "\r\nTo: ";
  for (const MailAddrNode *node = mail.to; node != nullptr; node = node->next)
    out += Mailbox(*node) + (node->next != nullptr ? ", " : "");
  char date[64] = {};
  std::tm local{};
  localtime_r(&now, &local);
  // %z gives a numeric offset such as "+0100"; localtime_r fills the caller's own tm.
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S %z", &local);
  // A space follows "Subject:" unless the subject starts with one; a null subject leaves the value
  // empty.
  out += std::string("\r\nSubject:") + (mail.subject != nullptr && mail.subject[0] != ' ' ? " " : "") +
         (mail.subject != nullptr ? mail.subject : "") + "\r\nDate: " + date + "\r\nMIME-Version: 1.0\r\n";
  // Extra headers are not dot-stuffed. The empty line that follows separates the headers from the
  // body.
  if (mail.headers != nullptr) AppendLines(out, mail.headers, false);
  out += "\r\n";
  if (mail.body != nullptr) AppendLines(out, mail.body, true);
  return out;
}

}  // namespace veltsmtp
