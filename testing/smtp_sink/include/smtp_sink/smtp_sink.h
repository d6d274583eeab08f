// A scripted SMTP server for tests: it listens on 127.0.0.1 in the calling
// process's network namespace, accepts or fails at any step of a session as
// its script says, and records every session under a folder ("/.approot/smtp/"
// inside an appliance root): "session-N.log" holds the dialogue ("C: " and
// "S: " lines, the message left out), "session-N.eml" the message as
// received (dot-stuffing undone). It lives a bounded time; a flood or a
// trickle ends when the client closes the connection.
#pragma once

#include <sys/types.h>

#include <string>

namespace smtpsink {

inline constexpr const char *kFolder = "/.approot/smtp";

// How the failing step fails: a reply with the failure code; a reply of
// continuation lines ("250-...") that never ends; or a reply whose first
// bytes ("220 ") come at once and the rest one byte a second, never ending.
enum class Failure { kCode, kFlood, kTrickle };

struct Script {
  int port = 2525;
  std::string authMechanisms = "PLAIN LOGIN";  // offered in the EHLO reply
  // The step that fails ("greeting", "EHLO", "AUTH", "MAIL", "RCPT", "DATA",
  // "message"), empty for none, and how; a flood or a trickle carries the
  // step's own code.
  std::string failAt;
  Failure failure = Failure::kCode;
  int failCode = 554;    // of a Failure::kCode reply
  int sessions = 1;      // sessions served before it ends
  int lifeSeconds = 20;  // it ends after this time in any case
  std::string folder = kFolder;
};

// Forks the server; returns once it listens (its process id), or -1.
pid_t Start(const Script &script);
// Waits for the server to end (after its sessions or its life); true when
// it ended normally.
bool Wait(pid_t server);

}  // namespace smtpsink
