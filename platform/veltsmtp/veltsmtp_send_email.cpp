#include <unistd.h>

#include <cctype>
#include <cstring>
#include <ctime>
#include <string>

#include "smtp_connection.h"
#include "smtp_text.h"
#include "veltsmtp/veltsmtp.h"

namespace {

using veltsmtp::Connection;
using veltsmtp::Reply;

// The name EHLO gives: the host name when it is a plain DNS name, else
// "localhost" (the host name is the user's setting and must not reach the
// command line as anything else).
std::string HelloName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  for (const char *c = name; *c != '\0'; ++c)
    if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '-' && *c != '.') return "localhost";
  return name;
}

bool Offers(const Reply &ehlo, const char *mechanism) {
  // "AUTH PLAIN LOGIN" (or "AUTH=...") lines of the EHLO reply.
  size_t at = 0;
  for (std::string_view lines = ehlo.lines; at < lines.size();) {
    size_t end = lines.find('\n', at);
    std::string line(lines.substr(at, end - at));
    at = end + 1;
    for (char &c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (line.rfind("AUTH", 0) != 0) continue;
    std::string words = " " + line.substr(4) + " ";
    for (char &c : words)
      if (c == '=') c = ' ';
    if (words.find(std::string(" ") + mechanism + " ") != std::string::npos) return true;
  }
  return false;
}

class Dialogue {
 public:
  explicit Dialogue(VELTSMTPErrorCallBack callBack) : callBack_(callBack) {}

  // Reports one failure (only the first of a mail) and gives -1.
  int fail(const std::string &message) {
    if (!reported_ && callBack_ != nullptr) callBack_(message.c_str());
    reported_ = true;
    return -1;
  }

  // Sends command (shown in reports as shown) and expects a reply of class
  // expected (2 or 3).
  bool step(Connection &connection, const std::string &command, const std::string &shown, int expected,
            Reply *reply = nullptr) {
    Reply got;
    if (!command.empty() && !connection.send(command + "\r\n")) {
      fail("Failed to send " + shown + " to the SMTP server");
      return false;
    }
    got = connection.read();
    if (got.code / 100 != expected) {
      if (got.code == 0)
        fail(got.problem + " from the SMTP server to " + shown);
      else
        fail("SMTP server refused " + shown + ": " + std::to_string(got.code) + " " + got.text);
      return false;
    }
    if (reply != nullptr) *reply = got;
    return true;
  }

  // Logs in with the first mechanism both sides know.
  bool authenticate(Connection &connection, const VELTSMTP &mail, const Reply &ehlo) {
    std::string user = mail.user != nullptr ? mail.user : "";
    std::string password = mail.password != nullptr ? mail.password : "";
    if (Offers(ehlo, "PLAIN"))
      return step(connection, "AUTH PLAIN " + veltsmtp::Base64(std::string(1, '\0') + user + '\0' + password),
                  "AUTH PLAIN", 2);
    if (Offers(ehlo, "LOGIN"))
      return step(connection, "AUTH LOGIN", "AUTH LOGIN", 3) &&
             step(connection, veltsmtp::Base64(user), "the AUTH LOGIN user", 3) &&
             step(connection, veltsmtp::Base64(password), "the AUTH LOGIN password", 2);
    fail("The SMTP server offers neither AUTH PLAIN nor AUTH LOGIN");
    return false;
  }

 private:
  VELTSMTPErrorCallBack callBack_;
  bool reported_ = false;
};

// Why the record cannot be sent as it stands, or empty.
std::string Refusal(const VELTSMTP &mail) {
  if (mail.server == nullptr || mail.server[0] == '\0') return "No SMTP server";
  if (mail.port <= 0 || mail.port > 65535) return "Bad SMTP port " + std::to_string(mail.port);
  if (mail.ssl != 0) return "TLS is not supported: the mail was not sent";
  if (mail.from == nullptr || !veltsmtp::IsOneAddress(mail.from->address)) return "Bad sender address";
  if (!veltsmtp::DisplayNameIsSafe(mail.from->name)) return "Bad sender name";
  if (mail.to == nullptr) return "No recipient address";
  for (const MailAddrNode *node = mail.to; node != nullptr; node = node->next) {
    if (!veltsmtp::IsOneAddress(node->address)) return "Bad recipient address";
    if (!veltsmtp::DisplayNameIsSafe(node->name)) return "Bad recipient name";
  }
  if (mail.subject != nullptr && std::strpbrk(mail.subject, "\r\n") != nullptr) return "Bad subject";
  return "";
}

}  // namespace

extern "C" int VELTSMTPSendEmail(VELTSMTP *mail, VELTSMTPErrorCallBack callBack) {
  Dialogue dialogue(callBack);
  if (mail == nullptr) return dialogue.fail("No mail");
  std::string refusal = Refusal(*mail);
  if (!refusal.empty()) return dialogue.fail(refusal);
  Connection connection;
  std::string opened = connection.open(mail->server, mail->port);
  if (!opened.empty()) return dialogue.fail(opened);
  Reply ehlo;
  if (!dialogue.step(connection, "", "the greeting", 2) ||
      !dialogue.step(connection, "EHLO " + HelloName(), "EHLO", 2, &ehlo) ||
      (mail->auth != 0 && !dialogue.authenticate(connection, *mail, ehlo)) ||
      !dialogue.step(connection, std::string("MAIL FROM:<") + mail->from->address + ">", "MAIL FROM", 2))
    return -1;
  for (const MailAddrNode *node = mail->to; node != nullptr; node = node->next)
    if (!dialogue.step(connection, std::string("RCPT TO:<") + node->address + ">", "RCPT TO", 2)) return -1;
  if (!dialogue.step(connection, "DATA", "DATA", 3) ||
      !dialogue.step(connection, veltsmtp::Message(*mail, std::time(nullptr)) + ".", "the message", 2))
    return -1;
  // The mail is accepted; a QUIT without a reply changes nothing.
  connection.send("QUIT\r\n");
  connection.read();
  return 0;
}
