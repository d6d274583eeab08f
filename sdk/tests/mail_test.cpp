// Notification mails end to end: the child fills in the template, loads our
// mail library from "/lib/libveltsmtp.so" and talks to a scripted SMTP sink
// on the root's loopback; the received mails are read back by Python's
// email package. Also the DDNS account, the subject split and the failures
// that become system events.
#include <dirent.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "approot/appliance_root.h"
#include "event_log_ring.h"
#include "net_fixture.h"
#include "smtp_sink/smtp_sink.h"
#include "velt/autoblock.h"
#include "velt/mail.h"
#include "veltsmtp/veltsmtp.h"
#include "vlib/szhash.h"
#include "vlib/str.h"

namespace {

using approot::ApplianceRoot;
using approot::RunOptions;

// Settings file read by the mail code in the appliance root.
constexpr const char *kSettings = "/etc/veltinfo.conf";
constexpr const char *kTemplateEnu =
    "[Other]\n"
    "Subject: Not this one\n"
    "Wrong body\n"
    "[AutoBlockAdd]   \n"
    "Subject: Blocked %CLIENT_IP% on %HOSTNAME%\t \n"
    "\n"
    "\n"
    "Dear user,\r\n"
    "the address %CLIENT_IP% was blocked at %AUTOBLOCK_TIME%.\n"
    ".A line that starts with a dot\n"
    "Manage it at %HTTP_URL% (%IP_ADDR%), %COMPANY_NAME%.\n"
    "[Later]\n"
    "Subject: Later\n";
// Template for maillang "ger", used only by the German delivery case.
constexpr const char *kTemplateGer =
    "[AutoBlockAdd]\n"
    "Subject: Gesperrt: %CLIENT_IP% \xC3\xBC\x62\x65r %HOSTNAME%\n"
    "Die Adresse %CLIENT_IP% ist gesperrt.\n";

// Defaults merged with changes; a change to "<absent>" leaves the key out, and hostname is written
// first with the rest in the map's sorted key order.
std::string Settings(const std::map<std::string, std::string> &changes = {}) {
  std::map<std::string, std::string> keys = {{"eventsmtp", "127.0.0.1"},
                                             {"eventport", "2525"},
                                             {"eventauth", "yes"},
                                             {"eventuser", "box"},
                                             {"eventpass", "s3cret"},
                                             {"eventusessl", "no"},
                                             {"eventmail1", "admin@example.com"}};
  for (const auto &[key, value] : changes) keys[key] = value;
  std::string text = "hostname=\"box\"\n";
  for (const auto &[key, value] : keys)
    if (value != "<absent>") text += key + "=\"" + value + "\"\n";
  return text;
}

void Prepare(ApplianceRoot &root, const std::string &settings,
             const std::string &defaults = "mailfrom=\"Acme Storage\"\n") {
  root.writeFile(kSettings, settings);
  root.makeFolder("/etc.defaults");
  root.writeFile("/etc.defaults/veltinfo.conf", defaults);
  root.makeFolder("/usr/velt/veltman/webman/texts/enu");
  root.makeFolder("/usr/velt/veltman/webman/texts/ger");
  root.writeFile("/usr/velt/veltman/webman/texts/enu/mails", kTemplateEnu);
  root.writeFile("/usr/velt/veltman/webman/texts/ger/mails", kTemplateGer);
  // The mail code loads its library from this fixed path inside the root.
  root.installLibrary(VELTSMTP_LIBRARY, "/lib/libveltsmtp.so");
  nettest::InstallInterfaces(root, nettest::ApplianceInterfaces());
}

// hostName is what the library sends in EHLO, while the %HOSTNAME% placeholder comes from the
// hostname setting, "box".
RunOptions Options(const char *hostName = "box.example.com") {
  RunOptions options;
  options.loopbackUp = true;
  options.hostName = hostName;
  options.timeoutSeconds = 60;
  return options;
}

// Runs the sink (unless script is null) and one mail of tag, waiting for both.
int SendAndWait(const smtpsink::Script *script, const char *tag, const char *recipient = nullptr) {
  // With no script, sink stays 0 and the final step skips waiting for a sink.
  pid_t sink = script != nullptr ? smtpsink::Start(*script) : 0;
  if (sink < 0) return 90;
  // Only these two placeholders come from the caller; the expected bodies show the others filled
  // from the settings and the installed interfaces.
  VLIBSZHASH *placeholders = VLIBSzHashAlloc(VLIB_SZHASH_MIN_HEAP);
  VLIBSzHashSetValue(&placeholders, "%CLIENT_IP%", "10.0.0.7");
  VLIBSzHashSetValue(&placeholders, "%AUTOBLOCK_TIME%", "Mon Dec 14 09:00:00 2026");
  int child =
      recipient != nullptr ? VELTMailSendByTagTo(tag, &placeholders, recipient) : VELTMailSendByTag(tag, &placeholders);
  VLIBSzHashFree(placeholders);
  // Return codes 90 to 93 tell apart a sink that did not start, no child, a child that failed and
  // a sink that did not finish.
  if (child <= 0) return 91;
  int status = 0;
  // The child must exit with status 0 even when the SMTP exchange fails, as the failure tests
  // expect.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 92;
  return sink == 0 || smtpsink::Wait(sink) ? 0 : 93;
}

// Only lines ended by a newline are kept, so trailing text without one is dropped.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

// What Python's email package reads from a received mail, one "name=value"
// line each (body lines joined by "|").
std::map<std::string, std::string> ParsedByPython(const std::filesystem::path &mail) {
  // The Python program is one single-quoted shell argument, so it uses only double quotes inside;
  // the mail path is added as its own quoted argument.
  std::string command =
      "python3 -c '\n"
      "import sys, email, email.policy\n"
      "m = email.message_from_binary_file(open(sys.argv[1], \"rb\"), policy=email.policy.default)\n"
      "print(\"subject=\" + str(m[\"Subject\"]).strip())\n"
      "print(\"from_name=\" + m[\"From\"].addresses[0].display_name)\n"
      "print(\"from=\" + m[\"From\"].addresses[0].addr_spec)\n"
      "print(\"to=\" + \",\".join(a.addr_spec for a in m[\"To\"].addresses))\n"
      "print(\"charset=\" + str(m.get_content_charset()))\n"
      "print(\"headers=\" + \",\".join(sorted(set(m.keys()))))\n"
      "print(\"defects=\" + str(len(m.defects)))\n"
      "print(\"body=\" + m.get_content().replace(\"\\n\", \"|\"))\n"
      "' " +
      ShellQuoted(mail.string());
  std::map<std::string, std::string> parsed;
  std::FILE *pipe = popen(command.c_str(), "r");
  // If the pipe cannot be opened, every lookup in the result yields an empty string.
  if (pipe == nullptr) return parsed;
  char line[8192];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    size_t equals = text.find('=');
    // The key is the text before the first '=' and the value everything after it, so values may
    // hold further '=' signs.
    if (equals != std::string::npos) parsed[text.substr(0, equals)] = text.substr(equals + 1);
  }
  pclose(pipe);
  return parsed;
}

// Records of the given event id from the system log ring; a missing log reads as no records.
std::vector<eventlog::Record> Events(const ApplianceRoot &root, uint32_t id) {
  std::vector<eventlog::Record> events;
  for (const eventlog::Record &record :
       eventlog::ReadRing(root.readFileIfExists("/var/log/veltsys.log").value_or("")).records)
    if (record.eventId == id) events.push_back(record);
  return events;
}

bool NoTemporaryMail(const ApplianceRoot &root) {
  // rfind at position 0 is a prefix test for the mail library's temporary files.
  for (const auto &entry : std::filesystem::directory_iterator(root.hostPath("/tmp")))
    if (entry.path().filename().string().rfind("tempmail.", 0) == 0) return false;
  return true;
}

// Standard Base64: each 3-byte group gives four characters, and a tail of one or two bytes is
// padded with '='; "box" gives four characters without padding.
std::string Base64(const std::string &bytes) {
  static const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t at = 0; at < bytes.size(); at += 3) {
    unsigned group = static_cast<unsigned char>(bytes[at]) << 16;
    if (at + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
    if (at + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[at + 2]);
    out += alphabet[group >> 18 & 63];
    out += alphabet[group >> 12 & 63];
    out += at + 1 < bytes.size() ? alphabet[group >> 6 & 63] : '=';
    out += at + 2 < bytes.size() ? alphabet[group & 63] : '=';
  }
  return out;
}

struct DeliveryCase {
  const char *name;
  std::map<std::string, std::string> settings;
  // A space-separated list of AUTH mechanisms the sink announces.
  const char *mechanisms;             // offered by the sink
  const char *recipient;              // nullptr: the configured addresses
  // Compared with the "C: " lines of the sink's session log, without that prefix.
  std::vector<std::string> dialogue;  // the client's lines, in order
  std::string subject;
  std::string to;
  std::string bodyStart;
};

// Lets gtest print the case name instead of the raw structure.
void PrintTo(const DeliveryCase &param, std::ostream *out) { *out << param.name; }

class MailDelivery : public testing::TestWithParam<DeliveryCase> {};

TEST_P(MailDelivery, ReachesTheSinkAsAParsableMail) {
  const DeliveryCase &param = GetParam();
  ApplianceRoot root;
  Prepare(root, Settings(param.settings));
  smtpsink::Script script;
  script.authMechanisms = param.mechanisms;
  auto result = root.runBody([&] { return SendAndWait(&script, "AutoBlockAdd", param.recipient); }, Options());
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  std::vector<std::string> clientLines;
  // Only the first session is read, since each case sends one mail.
  for (const std::string &line : Lines(root.readFile("/.approot/smtp/session-1.log")))
    if (line.rfind("C: ", 0) == 0) clientLines.push_back(line.substr(3));
  EXPECT_EQ(clientLines, param.dialogue);
  auto mail = ParsedByPython(root.hostPath("/.approot/smtp/session-1.eml"));
  EXPECT_EQ(mail["subject"], param.subject);
  EXPECT_EQ(mail["from_name"], "box - Acme Storage");
  EXPECT_EQ(mail["from"], "admin@example.com");
  EXPECT_EQ(mail["to"], param.to);
  EXPECT_EQ(mail["charset"], "utf-8");
  EXPECT_EQ(mail["defects"], "0");
  // rfind at position 0 checks that the body starts with bodyStart.
  EXPECT_EQ(mail["body"].rfind(param.bodyStart, 0), 0u) << mail["body"];
  EXPECT_TRUE(Events(root, VELT_MAIL_FAILED_EVENT).empty());
  EXPECT_TRUE(NoTemporaryMail(root));
}

// The length 11 is needed because the embedded NULs would end a C-string constructor at the first
// byte; the NUL-separated user and password are then encoded, giving three full groups and one
// padded group.
const std::string kPlain = "AUTH PLAIN " + Base64(std::string("\0box\0s3cret", 11));

// With both PLAIN and LOGIN offered the client uses PLAIN, LOGIN is used when it is the only one,
// an explicit recipient replaces both configured addresses, and an absent maillang falls back to
// the English template.
INSTANTIATE_TEST_SUITE_P(
    Settings, MailDelivery,
    testing::Values(
        DeliveryCase{"EnglishWithPlainAuth",
                     {},
                     "PLAIN LOGIN",
                     nullptr,
                     {"EHLO box.example.com", kPlain, "MAIL FROM:<admin@example.com>", "RCPT TO:<admin@example.com>",
                      "DATA", "QUIT"},
                     "Blocked 10.0.0.7 on box",
                     "admin@example.com",
                     "Dear user,|the address 10.0.0.7 was blocked at Mon Dec 14 09:00:00 2026.|"
                     ".A line that starts with a dot|Manage it at http://192.168.1.10:5000/ (192.168.1.10), "
                     "Acme Storage.|"},
        DeliveryCase{"GermanToBothAddresses",
                     {{"maillang", "ger"}, {"eventmail2", "second@example.com"}},
                     "PLAIN",
                     nullptr,
                     {"EHLO box.example.com", kPlain, "MAIL FROM:<admin@example.com>", "RCPT TO:<second@example.com>",
                      "RCPT TO:<admin@example.com>", "DATA", "QUIT"},
                     "Gesperrt: 10.0.0.7 \xC3\xBC\x62\x65r box",
                     "second@example.com,admin@example.com",
                     "Die Adresse 10.0.0.7 ist gesperrt.|"},
        DeliveryCase{"LoginAuthToOneRecipient",
                     {{"eventmail2", "second@example.com"}},
                     "LOGIN",
                     "ops@example.org",
                     {"EHLO box.example.com", "AUTH LOGIN", Base64("box"), Base64("s3cret"),
                      "MAIL FROM:<admin@example.com>", "RCPT TO:<ops@example.org>", "DATA", "QUIT"},
                     "Blocked 10.0.0.7 on box",
                     "ops@example.org",
                     "Dear user,|"},
        DeliveryCase{"RecipientWithPlusDotsAndAddressLiteral",
                     {},
                     "PLAIN",
                     "first.last+nas@[192.0.2.1]",
                     {"EHLO box.example.com", kPlain, "MAIL FROM:<admin@example.com>",
                      "RCPT TO:<first.last+nas@[192.0.2.1]>", "DATA", "QUIT"},
                     "Blocked 10.0.0.7 on box",
                     "first.last+nas@[192.0.2.1]",
                     "Dear user,|"},
        DeliveryCase{"RecipientWithIpv6Literal",
                     {},
                     "PLAIN",
                     "ops@[IPv6:2001:db8::1]",
                     {"EHLO box.example.com", kPlain, "MAIL FROM:<admin@example.com>",
                      "RCPT TO:<ops@[IPv6:2001:db8::1]>", "DATA", "QUIT"},
                     "Blocked 10.0.0.7 on box",
                     "ops@[IPv6:2001:db8::1]",
                     "Dear user,|"},
        DeliveryCase{
            "NoAuthAndUnknownLanguageFallsBack",
            {{"eventauth", "no"}, {"maillang", "<absent>"}},
            "PLAIN",
            nullptr,
            {"EHLO box.example.com", "MAIL FROM:<admin@example.com>", "RCPT TO:<admin@example.com>", "DATA", "QUIT"},
            "Blocked 10.0.0.7 on box",
            "admin@example.com",
            "Dear user,|"}),
    [](const auto &info) { return std::string(info.param.name); });

class MailSinkFailure : public testing::TestWithParam<const char *> {};

// The script makes the sink refuse at the named step.
TEST_P(MailSinkFailure, BecomesOneEventWithoutThePassword) {
  ApplianceRoot root;
  Prepare(root, Settings());
  smtpsink::Script script;
  script.failAt = GetParam();
  auto result = root.runBody([&] { return SendAndWait(&script, "AutoBlockAdd"); }, Options());
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  auto events = Events(root, VELT_MAIL_FAILED_EVENT);
  ASSERT_EQ(events.size(), 1u);
  // The event text carries the server's 554 reply, so the sink's refusal code reaches the event.
  EXPECT_NE(events[0].texts[0].find("554"), std::string::npos) << events[0].texts[0];
  EXPECT_EQ(events[0].level, 3u);
  // Neither syslog nor the event may carry the configured password.
  for (const std::string &message : root.syslogMessages()) EXPECT_EQ(message.find("s3cret"), std::string::npos);
  EXPECT_EQ(events[0].texts[0].find("s3cret"), std::string::npos);
  EXPECT_TRUE(NoTemporaryMail(root));
}

INSTANTIATE_TEST_SUITE_P(Steps, MailSinkFailure,
                         testing::Values("greeting", "EHLO", "AUTH", "MAIL", "RCPT", "DATA", "message"));

struct StallCase {
  const char *name;
  const char *step;
  smtpsink::Failure failure;
  const char *event;
};

void PrintTo(const StallCase &param, std::ostream *out) { *out << param.name; }

class MailServerStalls : public testing::TestWithParam<StallCase> {};

// A server that floods a reply or trickles it a byte a second is given up
// within the library's limits (the library copy whose whole exchange may
// take 4 seconds): one event, and the mail child ends. Its memory is capped
// so that a library that kept every flooded line fails here rather than
// exhausting the machine.
TEST_P(MailServerStalls, EndsTheChildWithOneEvent) {
  const StallCase &param = GetParam();
  ApplianceRoot root;
  Prepare(root, Settings());
  // Replaces the normal library with the copy whose exchange limit is 4 seconds, so the test ends
  // quickly.
  root.installLibrary(VELTSMTP_QUICK_LIBRARY, "/lib/libveltsmtp.so");
  smtpsink::Script script;
  script.failAt = param.step;
  script.failure = param.failure;
  // The sink lives long enough to keep stalling past the library's limit.
  script.lifeSeconds = 30;
  auto result = root.runBody(
      [&] {
        // 1 GiB soft and hard limit on address space for the body and its children.
        rlimit memory{1u << 30, 1u << 30};
        setrlimit(RLIMIT_AS, &memory);
        auto start = std::chrono::steady_clock::now();
        int sent = SendAndWait(&script, "AutoBlockAdd");
        auto took = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
        // The result and the time are printed because the body's return value only becomes the
        // exit status.
        std::printf("%d %lld", sent, static_cast<long long>(took.count()));
        std::fflush(stdout);
        return 0;
      },
      Options());
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  int sent = -1;
  long long seconds = -1;
  ASSERT_EQ(std::sscanf(result.standardOutput.c_str(), "%d %lld", &sent, &seconds), 2) << result.standardOutput;
  EXPECT_EQ(sent, 0);
  // Ten seconds leaves slack over the 4-second exchange limit.
  EXPECT_LE(seconds, 10);
  auto events = Events(root, VELT_MAIL_FAILED_EVENT);
  ASSERT_EQ(events.size(), 1u);
  // The event text names the step and whether the reply was too long or too late.
  EXPECT_EQ(events[0].texts[0], param.event);
  EXPECT_TRUE(NoTemporaryMail(root));
}

INSTANTIATE_TEST_SUITE_P(
    Servers, MailServerStalls,
    testing::Values(StallCase{"FloodedGreeting", "greeting", smtpsink::Failure::kFlood,
                              "Too long a reply from the SMTP server to the greeting"},
                    StallCase{"FloodedEhloReply", "EHLO", smtpsink::Failure::kFlood,
                              "Too long a reply from the SMTP server to EHLO"},
                    StallCase{"TrickledGreeting", "greeting", smtpsink::Failure::kTrickle,
                              "No reply within the exchange's 4 seconds from the SMTP server to the greeting"},
                    StallCase{"TrickledReplyToTheMessage", "message", smtpsink::Failure::kTrickle,
                              "No reply within the exchange's 4 seconds from the SMTP server to the message"}),
    [](const auto &info) { return std::string(info.param.name); });

struct RefusedCase {
  const char *name;
  std::map<std::string, std::string> settings;
  const char *tag;
  const char *event;  // nullptr: no event
};

void PrintTo(const RefusedCase &param, std::ostream *out) { *out << param.name; }

class MailNotSent : public testing::TestWithParam<RefusedCase> {};

// Nothing reaches a server: the sink is not even started, and a mail
// library that connected would find nothing listening.
TEST_P(MailNotSent, SendsNothing) {
  const RefusedCase &param = GetParam();
  ApplianceRoot root;
  Prepare(root, Settings(param.settings));
  // A null script means no sink is started and SendAndWait does not wait for one.
  auto result = root.runBody([&] { return SendAndWait(nullptr, param.tag); }, Options());
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  auto events = Events(root, VELT_MAIL_FAILED_EVENT);
  // An empty server or a missing first address sends nothing without any event, while the other
  // rows each log one event.
  if (param.event == nullptr) {
    EXPECT_TRUE(events.empty());
  } else {
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].texts[0], param.event);
  }
  EXPECT_TRUE(NoTemporaryMail(root));
}

// The rows refuse text that could end an address path or add another command, quoted parts,
// comments, two at signs, no domain, empty atoms, and literals that are not a plain IPv4 address
// or an "IPv6:"-tagged IPv6 address.
INSTANTIATE_TEST_SUITE_P(
    Settings, MailNotSent,
    testing::Values(
        RefusedCase{"EmptyServer", {{"eventsmtp", ""}}, "AutoBlockAdd", nullptr},
        RefusedCase{"NoFirstAddress", {{"eventmail1", "<absent>"}}, "AutoBlockAdd", nullptr},
        RefusedCase{"UnknownTag", {}, "NoSuchTag", "Failed to found mail tag"},
        RefusedCase{
            "LanguageOutsideTheTemplates", {{"maillang", "../../x"}}, "AutoBlockAdd", "Failed to found mail tag"},
        RefusedCase{
            "TlsWanted", {{"eventusessl", "YES"}}, "AutoBlockAdd", "TLS is not supported: the mail was not sent"},
        RefusedCase{"SenderWithCommandText",
                    {{"eventmail1", "admin@example.com> RCPT TO:<evil@example.net"}},
                    "AutoBlockAdd",
                    "Bad sender address"},
        RefusedCase{
            "RecipientWithBracket", {{"eventmail2", "<evil@example.net>"}}, "AutoBlockAdd", "Bad recipient address"},
        // A text that a reader of the header takes for more than one address,
        // or for none, is no address.
        RefusedCase{"RecipientWithComma",
                    {{"eventmail2", "admin@example.com,evil@example.com"}},
                    "AutoBlockAdd",
                    "Bad recipient address"},
        RefusedCase{"SenderWithSemicolon",
                    {{"eventmail1", "admin@example.com;evil@example.com"}},
                    "AutoBlockAdd",
                    "Bad sender address"},
        RefusedCase{
            "RecipientWithQuotes", {{"eventmail2", "\"evil\"@example.com"}}, "AutoBlockAdd", "Bad recipient address"},
        RefusedCase{"RecipientWithComment",
                    {{"eventmail2", "admin@example.com(evil@example.com)"}},
                    "AutoBlockAdd",
                    "Bad recipient address"},
        RefusedCase{
            "RecipientWithTwoAts", {{"eventmail2", "a@b@example.com"}}, "AutoBlockAdd", "Bad recipient address"},
        RefusedCase{"RecipientWithoutDomain", {{"eventmail2", "admin"}}, "AutoBlockAdd", "Bad recipient address"},
        RefusedCase{
            "RecipientWithEmptyAtom", {{"eventmail2", "a..b@example.com"}}, "AutoBlockAdd", "Bad recipient address"},
        // Between the brackets of an address literal stands an IPv4 address
        // or "IPv6:" and an IPv6 address, nothing that ends the path early.
        RefusedCase{"RecipientLiteralHoldingAnotherAddress",
                    {{"eventmail2", "a@[x>,<evil@example.com]"}},
                    "AutoBlockAdd",
                    "Bad recipient address"},
        RefusedCase{
            "SenderLiteralEndingThePath", {{"eventmail1", "a@[192.0.2.1>]"}}, "AutoBlockAdd", "Bad sender address"},
        RefusedCase{"RecipientLiteralWithSemicolon",
                    {{"eventmail2", "a@[192.0.2.1;evil@example.com]"}},
                    "AutoBlockAdd",
                    "Bad recipient address"},
        RefusedCase{
            "RecipientLiteralOfAName", {{"eventmail2", "a@[example.com]"}}, "AutoBlockAdd", "Bad recipient address"},
        RefusedCase{
            "RecipientLiteralPast255", {{"eventmail2", "a@[192.0.2.256]"}}, "AutoBlockAdd", "Bad recipient address"},
        RefusedCase{"RecipientIpv6LiteralWithoutTag",
                    {{"eventmail2", "a@[2001:db8::1]"}},
                    "AutoBlockAdd",
                    "Bad recipient address"},
        RefusedCase{"SenderIpv6LiteralWithBracketText",
                    {{"eventmail1", "a@[IPv6:2001:db8::1<]"}},
                    "AutoBlockAdd",
                    "Bad sender address"}),
    [](const auto &info) { return std::string(info.param.name); });

struct LibraryRefusalCase {
  const char *name;
  const char *fromName;
  const char *toName;
  const char *to;
  const char *report;
};

void PrintTo(const LibraryRefusalCase &param, std::ostream *out) { *out << param.name; }

class MailLibraryRefuses : public testing::TestWithParam<LibraryRefusalCase> {};

// A global is used because the callback is a plain function pointer with no context argument.
std::vector<std::string> gReports;
void RecordReport(const char *message) { gReports.push_back(message); }

// Other programs hand the library records of their own: a header value that
// would split into more lines, or an address text that a reader takes for
// more than one address, is refused with one report before any connection.
TEST_P(MailLibraryRefuses, ReportsOnceAndConnectsNowhere) {
  const LibraryRefusalCase &param = GetParam();
  // The library is loaded directly, without the mail child, to test its own checks on records
  // built by hand.
  void *library = dlopen(VELTSMTP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto send = reinterpret_cast<int (*)(VELTSMTP *, VELTSMTPErrorCallBack)>(dlsym(library, "VELTSMTPSendEmail"));
  ASSERT_NE(send, nullptr);
  std::string fromName = param.fromName, fromAddress = "admin@example.com", to = param.to;
  std::string toName = param.toName != nullptr ? param.toName : "";
  std::string server = "127.0.0.1";
  // A null recipient name is passed as a null pointer, not as an empty string.
  MailAddrNode recipient{param.toName != nullptr ? toName.data() : nullptr, to.data(), nullptr};
  MailAddrNode sender{fromName.data(), fromAddress.data(), nullptr};
  VELTSMTP mail{};
  mail.server = server.data();
  // Port 1 has no listener, so a send that got past its checks would fail to connect instead of
  // reaching a server.
  mail.port = 1;  // nothing listens there
  mail.to = &recipient;
  mail.from = &sender;
  gReports.clear();
  EXPECT_EQ(send(&mail, RecordReport), -1);
  // Exactly one report, and the expected one.
  EXPECT_EQ(gReports, std::vector<std::string>{param.report});
  dlclose(library);
}

INSTANTIATE_TEST_SUITE_P(Records, MailLibraryRefuses,
                         testing::Values(LibraryRefusalCase{"SenderNameWithCrLf", "box\r\nBcc: spy@evil.example",
                                                            nullptr, "ops@example.org", "Bad sender name"},
                                         LibraryRefusalCase{"SenderNameWithLf", "box\nBcc: spy@evil.example", nullptr,
                                                            "ops@example.org", "Bad sender name"},
                                         LibraryRefusalCase{"RecipientNameWithCr", "box", "ops\rBcc: spy@evil.example",
                                                            "ops@example.org", "Bad recipient name"},
                                         LibraryRefusalCase{"TwoRecipientsInOneText", "box", nullptr,
                                                            "ops@example.org,spy@evil.example",
                                                            "Bad recipient address"},
                                         LibraryRefusalCase{"RecipientWithADisplayName", "box", nullptr,
                                                            "Ops <ops@example.org>", "Bad recipient address"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MailSend, NullOrEmptyTagStartsNothing) {
  // With no tag no child is started and 0 is returned, which SendAndWait would treat as failure
  // 91.
  EXPECT_EQ(VELTMailSendByTag(nullptr, nullptr), 0);
  EXPECT_EQ(VELTMailSendByTag("", nullptr), 0);
}

TEST(MailSend, HostileHostNameAndCompanyStayInsideTheirFields) {
  ApplianceRoot root;
  Prepare(root, Settings(), "mailfrom=\"Evil <root@evil.example>, Bcc: spy@evil.example\"\n");
  smtpsink::Script script;
  // The host name passed to the run holds shell, tab and command text.
  auto result = root.runBody([&] { return SendAndWait(&script, "AutoBlockAdd"); }, Options("x;$(reboot)\tRCPT"));
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  std::vector<std::string> lines = Lines(root.readFile("/.approot/smtp/session-1.log"));
  // Such a host name is not sent in EHLO; localhost is used instead.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "C: EHLO localhost"), lines.end());
  // The hostile company text must not appear anywhere in the SMTP dialogue.
  for (const std::string &line : lines) EXPECT_EQ(line.find("evil"), std::string::npos) << line;
  auto mail = ParsedByPython(root.hostPath("/.approot/smtp/session-1.eml"));
  // The hostile company text and host name survive only as parts of the From display name.
  EXPECT_EQ(mail["from_name"], "x;$(reboot) - Evil <root@evil.example>, Bcc: spy@evil.example");
  EXPECT_EQ(mail["from"], "admin@example.com");
  EXPECT_EQ(mail["to"], "admin@example.com");
  // The sorted, de-duplicated header names show that no Bcc or other header was injected.
  EXPECT_EQ(mail["headers"], "Content-Transfer-Encoding,Content-Type,Date,From,MIME-Version,Subject,To");
}

TEST(MailSend, AutoBlockOfANewAddressIsMailed) {
  ApplianceRoot root;
  // Notification is switched on, so adding a block must send the AutoBlockAdd mail.
  Prepare(root, Settings({{"autoblock_notify", "yes"}, {"autoblock_attempts", "4"}, {"autoblock_attempt_min", "9"}}));
  smtpsink::Script script;
  auto result = root.runBody(
      [&] {
        pid_t sink = smtpsink::Start(script);
        // The add itself starts the mail; nothing here calls the mail functions directly.
        if (sink < 0 || VELTAutoBlockIPAdd("10.20.30.40") != 0) return 1;
        return smtpsink::Wait(sink) ? 0 : 2;
      },
      Options());
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  auto mail = ParsedByPython(root.hostPath("/.approot/smtp/session-1.eml"));
  EXPECT_EQ(mail["subject"], "Blocked 10.20.30.40 on box");
  EXPECT_NE(mail["body"].find("the address 10.20.30.40 was blocked at "), std::string::npos) << mail["body"];
}

// The updater is a static program: its mail child loads the library with
// glibc's static dlopen, which brings the appliance's C library in beside
// the program's. Each mail's blocks must come from that library's malloc,
// or its free aborts the child. The arm row runs the arm build's probe
// under qemu-arm-static with the arm library and the cross C library.
struct StaticProgramCase {
  const char *name;
  bool arm;
};

void PrintTo(const StaticProgramCase &param, std::ostream *out) { *out << param.name; }

class MailFromStaticProgram : public testing::TestWithParam<StaticProgramCase> {};

constexpr const char *kQemu = "/usr/bin/qemu-arm-static";
constexpr const char *kMailProbe = "/usr/local/bin/mail_probe";
constexpr const char *kArmCLibraries = "/usr/arm-linux-gnueabi/lib";

// The environment variable, when set and non-empty, overrides the path beside this build; an
// unreadable result gives "" so the case is skipped.
std::string Executable(const char *variable, const std::string &beside) {
  const char *named = std::getenv(variable);
  std::string path = named != nullptr && *named != '\0' ? named : beside;
  return access(path.c_str(), R_OK) == 0 ? path : "";
}

TEST_P(MailFromStaticProgram, EveryMailReachesTheSink) {
  const StaticProgramCase &param = GetParam();
  std::string probe = param.arm ? Executable("ARM_MAIL_PROBE", ARM_MAIL_PROBE_BESIDE) : HOST_MAIL_PROBE;
  std::string library = param.arm ? Executable("ARM_VELTSMTP", ARM_VELTSMTP_BESIDE) : VELTSMTP_LIBRARY;
  if (probe.empty() || library.empty()) GTEST_SKIP() << "no arm build beside this build (make arm)";
  ApplianceRoot root;
  Prepare(root, Settings());
  root.installLibrary(library, "/lib/libveltsmtp.so");
  root.installProgram(probe, kMailProbe);
  // Three tags, so the probe sends three mails and the sink expects three sessions.
  std::vector<std::string> argv{kMailProbe, "AutoBlockAdd", "AutoBlockAdd", "AutoBlockAdd"};
  std::vector<std::string> environment{"PATH=/bin:/sbin:/usr/bin:/usr/sbin"};
  if (param.arm) {
    // The appliance's C library, which the arm library needs.
    for (const char *name : {"libc.so.6", "ld-linux.so.3"})
      root.installProgram(std::string(kArmCLibraries) + "/" + name, std::string(kArmCLibraries) + "/" + name);
    root.installProgram(kQemu, kQemu);
    // Under qemu the emulator is the program run, with the probe as its first argument.
    argv.insert(argv.begin(), kQemu);
    environment.push_back(std::string("LD_LIBRARY_PATH=") + kArmCLibraries);
  }
  smtpsink::Script script;
  script.sessions = 3;
  script.lifeSeconds = 50;
  auto result = root.runBody(
      [&] {
        pid_t sink = smtpsink::Start(script);
        if (sink < 0) return 90;
        pid_t program = fork();
        if (program == 0) {
          std::vector<char *> args, env;
          for (std::string &arg : argv) args.push_back(arg.data());
          for (std::string &entry : environment) env.push_back(entry.data());
          args.push_back(nullptr);
          env.push_back(nullptr);
          execve(args[0], args.data(), env.data());
          // Reached only when execve fails; 127 then becomes the body's exit status.
          _exit(127);
        }
        int status = -1;
        if (program < 0 || waitpid(program, &status, 0) != program) return 91;
        // The sink is waited for before the program's status is checked, so it is reaped on every
        // path.
        bool sinkDone = smtpsink::Wait(sink);
        if (!WIFEXITED(status)) return 92;
        // A non-zero exit of the probe is passed on as the body's own status.
        if (WEXITSTATUS(status) != 0) return WEXITSTATUS(status);
        return sinkDone ? 0 : 93;
      },
      Options());
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  // Every one of the three sessions must hold the same dialogue and mail.
  for (int session = 1; session <= 3; ++session) {
    std::string name = "/.approot/smtp/session-" + std::to_string(session);
    std::vector<std::string> clientLines;
    for (const std::string &line : Lines(root.readFile(name + ".log")))
      if (line.rfind("C: ", 0) == 0) clientLines.push_back(line.substr(3));
    EXPECT_EQ(clientLines, (std::vector<std::string>{"EHLO box.example.com", kPlain, "MAIL FROM:<admin@example.com>",
                                                     "RCPT TO:<admin@example.com>", "DATA", "QUIT"}));
    auto mail = ParsedByPython(root.hostPath(name + ".eml"));
    EXPECT_EQ(mail["subject"], "Blocked 10.0.0.7 on box");
    EXPECT_EQ(mail["from_name"], "box - Acme Storage");
    EXPECT_EQ(mail["to"], "admin@example.com");
    EXPECT_EQ(mail["defects"], "0");
    EXPECT_EQ(mail["body"].rfind("Dear user,|the address 10.0.0.7 was blocked at Mon Dec 14 09:00:00 2026.|", 0), 0u)
        << mail["body"];
  }
  EXPECT_TRUE(Events(root, VELT_MAIL_FAILED_EVENT).empty());
  EXPECT_TRUE(NoTemporaryMail(root));
}

INSTANTIATE_TEST_SUITE_P(Builds, MailFromStaticProgram,
                         testing::Values(StaticProgramCase{"Host", false}, StaticProgramCase{"ArmUnderQemu", true}),
                         [](const auto &info) { return std::string(info.param.name); });

struct SplitCase {
  const char *name;
  const char *section;
  int result;
  const char *subject;
  const char *body;
};

void PrintTo(const SplitCase &param, std::ostream *out) { *out << param.name; }

class MailSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(MailSplit, SubjectAndBody) {
  const SplitCase &param = GetParam();
  ApplianceRoot root;
  Prepare(root, Settings());
  root.writeFile("/usr/velt/veltman/webman/texts/enu/mails", std::string("[T]\n") + param.section);
  auto result = root.runBody([&] {
    // Small buffers on purpose: the subject holds at most 15 bytes plus its NUL.
    char subject[16], body[64];
    // A non-zero return, as for a section without a subject, makes the exit status 1.
    if (VELTMailReadByTagAndConvert("enu", "T", subject, sizeof subject, body, sizeof body, nullptr) != 0) return 1;
    std::printf("%s|%s", subject, body);
    std::fflush(stdout);
    return 0;
  });
  EXPECT_EQ(result.exitStatus, param.result);
  if (param.result == 0) {
    EXPECT_EQ(result.standardOutput, std::string(param.subject) + "|" + param.body);
  }
  EXPECT_TRUE(NoTemporaryMail(root));
}

// The subject keeps the blank after "Subject:"; blank lines after it are dropped and text before
// it stays in the body; " 0123456789abcdefXYZ" is cut to its first 15 bytes, " 0123456789abcd", to
// fit the 16-byte buffer.
INSTANTIATE_TEST_SUITE_P(
    Texts, MailSplit,
    testing::Values(SplitCase{"BlankLinesAfterSubjectGo", "Subject: Alert\n\n\nBody\n", 0, " Alert", "Body\n"},
                    SplitCase{"TextBeforeSubjectStays", "Intro\nSubject:Hi\nBody\n", 0, "Hi", "Intro\nBody\n"},
                    SplitCase{"LongSubjectIsCut", "Subject: 0123456789abcdefXYZ\nB\n", 0, " 0123456789abcd", "B\n"},
                    SplitCase{"NoSubject", "Body only\n", 1, "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

struct DdnsCase {
  const char *name;
  const char *file;
  const char *section;
  int result;
  const char *hostname, *username, *passwd;
};

void PrintTo(const DdnsCase &param, std::ostream *out) { *out << param.name; }

class DdnsAccount : public testing::TestWithParam<DdnsCase> {};

TEST_P(DdnsAccount, ReadsOneSection) {
  const DdnsCase &param = GetParam();
  ApplianceRoot root;
  if (param.file != nullptr) root.writeFile("/etc/ddns.conf", param.file);
  auto result = root.runBody([&] {
    VELTDDNSCONF account{};
    int found = VELTDDNSConfigGet(param.section, &account);
    // The fields are printed whatever the result, but the output is compared only for a found
    // section.
    std::printf("%s|%s|%s|%s", account.section, account.hostname, account.username, account.passwd);
    std::fflush(stdout);
    // The result -1, 0 or 1 is shifted to 0, 1 or 2, because an exit status cannot be negative.
    return found + 1;
  });
  EXPECT_EQ(result.exitStatus, param.result + 1);
  if (param.result == 1) {
    EXPECT_EQ(result.standardOutput,
              std::string(param.section) + "|" + param.hostname + "|" + param.username + "|" + param.passwd);
  }
}

// A section with all three keys whose password holds percent signs, one with only a comment, and
// one without username and password.
constexpr const char *kDdns =
    "[DynDNS]\nhostname=\"nas.dyndns.example\"\nusername=\"joe\"\npasswd=\"p%40ss%d\"\n"
    "[NoIP]\n# nothing yet\n"
    "[Half]\nhostname=\"half.example\"\n";

// A section without keys or an absent section gives 0, a section missing its password or a missing
// file gives -1, and the password's percent signs are read as they are.
INSTANTIATE_TEST_SUITE_P(Files, DdnsAccount,
                         testing::Values(DdnsCase{"WholeAccountPercentKept", kDdns, "DynDNS", 1, "nas.dyndns.example",
                                                  "joe", "p%40ss%d"},
                                         DdnsCase{"SectionWithoutKeys", kDdns, "NoIP", 0, "", "", ""},
                                         DdnsCase{"AbsentSection", kDdns, "Other", 0, "", "", ""},
                                         DdnsCase{"MissingPassword", kDdns, "Half", -1, "", "", ""},
                                         DdnsCase{"NoFile", nullptr, "DynDNS", -1, "", "", ""}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
