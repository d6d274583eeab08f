/*
 * Runs a scripted SMTP server in a forked child that serves its sessions one after another. Each
 * Session reads CRLF-terminated lines, dispatches on the first word, and answers through reply(),
 * which turns the Script's failAt step into a coded failure, a flood or a trickle and then ends
 * the session. Every line sent and every command line received is appended to the session's log,
 * and the DATA body goes to the .eml file. The process ends with status 0 after script.sessions
 * sessions, or is killed by SIGALRM after lifeSeconds, which Wait reports as false.
 */
#include "smtp_sink/smtp_sink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>

namespace smtpsink {

namespace {

class Session {
 public:
  Session(int fd, const Script &script, const std::string &stem)
      : fd_(fd), script_(script), log_(stem + ".log"), stem_(stem) {}

  void run() {
    // The greeting can itself be the failing step, in which case no command is ever read.
    if (!reply("greeting", 220, "sink ready")) return;
    std::string line;
    while (readLine(&line)) {
      log_ << "C: " << line << "\n";
      // The verb is the text up to the first blank, upper-cased, so "ehlo x" and "EHLO x" take the
      // same branch. Unknown verbs get a 500 and the loop goes on.
      std::string verb = line.substr(0, line.find(' '));
      for (char &c : verb) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (verb == "EHLO") {
        // With multiline set, reply prefixes "250-". The text itself carries the inner CRLFs, so
        // the client sees "250-sink", "250-8BITMIME" and "250 AUTH PLAIN LOGIN" under the default
        // script.
        if (!reply("EHLO", 250, "sink\r\n250-8BITMIME\r\n250 AUTH " + script_.authMechanisms, true)) return;
      } else if (verb == "AUTH") {
        if (!authenticate(line)) return;
      } else if (verb == "MAIL") {
        if (!reply("MAIL", 250, "sender ok")) return;
      } else if (verb == "RCPT") {
        if (!reply("RCPT", 250, "recipient ok")) return;
      } else if (verb == "DATA") {
        // DATA passes two scripted steps: "DATA" fails before the body is read, while "message"
        // fails only after the whole body has been stored in the .eml file.
        if (!reply("DATA", 354, "go on") || !receiveMessage() || !reply("message", 250, "queued")) return;
      } else if (verb == "QUIT") {
        send("221 bye\r\n");
        return;
      } else {
        send("500 unknown command\r\n");
      }
    }
  }

 private:
  // Sends code text unless the script fails step; false when it failed.
  bool reply(const std::string &step, int code, const std::string &text, bool multiline = false) {
    // Every failure mode returns false, so the caller ends the session right after it.
    if (step == script_.failAt) {
      switch (script_.failure) {
        case Failure::kCode:
          send(std::to_string(script_.failCode) + " scripted failure at " + step + "\r\n");
          break;
        case Failure::kFlood:
          flood(code);
          break;
        case Failure::kTrickle:
          trickle(code);
          break;
      }
      return false;
    }
    std::string first = std::to_string(code) + (multiline ? "-" : " ") + text + "\r\n";
    return send(first);
  }

  // Continuation lines until the client stops reading; logged once.
  void flood(int code) {
    log_ << "S: " << code << "-flood...\n";
    log_.flush();
    // Each line is 76 bytes with a three-digit code: 863 of them (65,588 bytes) make up the first
    // batch that reaches 64 KiB. The batch is resent until a send fails.
    std::string line = std::to_string(code) + "-" + std::string(70, 'f') + "\r\n";
    std::string lines;
    while (lines.size() < 64 * 1024) lines += line;
    while (::send(fd_, lines.data(), lines.size(), MSG_NOSIGNAL) > 0) {
    }
  }

  // The code and a blank at once, then a byte a second until the client
  // closes the connection.
  void trickle(int code) {
    log_ << "S: " << code << " trickle...\n";
    log_.flush();
    std::string start = std::to_string(code) + " ";
    // If even the code and blank cannot be sent whole, no trickle follows.
    if (::send(fd_, start.data(), start.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(start.size())) return;
    while (::send(fd_, "t", 1, MSG_NOSIGNAL) == 1) sleep(1);
  }

  bool authenticate(const std::string &line) {
    std::string upper = line;
    for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // rfind with position 0 is a prefix test. Only LOGIN gets the two 334 prompts and two extra
    // lines, which are logged. Other mechanisms, PLAIN included, go straight to the AUTH step,
    // their credentials already logged as part of the command line.
    if (upper.rfind("AUTH LOGIN", 0) == 0) {
      std::string user, password;
      if (!send("334 VXNlcm5hbWU6\r\n") || !readLine(&user) || !send("334 UGFzc3dvcmQ6\r\n") || !readLine(&password))
        return false;
      log_ << "C: " << user << "\nC: " << password << "\n";
    }
    return reply("AUTH", 235, "authenticated");
  }

  bool receiveMessage() {
    std::ofstream message(stem_ + ".eml", std::ios::binary);
    std::string line;
    while (readLine(&line)) {
      if (line == ".") return true;
      // Undoes dot-stuffing: "..x" is stored as ".x", and only a lone "." ends the message. Body
      // lines are never written to the log.
      if (!line.empty() && line[0] == '.') line.erase(0, 1);
      message << line << "\r\n";
    }
    return false;
  }

  bool readLine(std::string *line) {
    for (;;) {
      size_t end = buffer_.find("\r\n");
      if (end != std::string::npos) {
        *line = buffer_.substr(0, end);
        buffer_.erase(0, end + 2);
        return true;
      }
      char chunk[4096];
      ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
      // Fails when the peer closes, on a receive error, after the 10-second receive timeout set in
      // Serve, or once more than 1 MiB is buffered without a CRLF. That check comes before
      // appending, so the buffer can hold up to 4096 bytes past the limit.
      if (got <= 0 || buffer_.size() > (1u << 20)) return false;
      buffer_.append(chunk, static_cast<size_t>(got));
    }
  }

  bool send(const std::string &text) {
    // Every caller passes text ending in CRLF. That pair is dropped, and each inner CRLF starts a
    // new "S: " line in the log.
    std::string shown = text.substr(0, text.size() - 2);
    for (size_t at; (at = shown.find("\r\n")) != std::string::npos;) shown.replace(at, 2, "\nS: ");
    log_ << "S: " << shown << "\n";
    log_.flush();
    // MSG_NOSIGNAL turns writing to a closed connection into a failed send instead of a SIGPIPE. A
    // short write also counts as failure.
    return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }

  int fd_;
  const Script &script_;
  std::ofstream log_;
  std::string stem_;
  std::string buffer_;
};

[[noreturn]] void Serve(int listener, const Script &script) {
  // SIGALRM's default action kills the process wherever it is, including inside a flood or
  // trickle. A mkdir failure for an existing folder is ignored.
  alarm(static_cast<unsigned>(script.lifeSeconds));
  mkdir(script.folder.c_str(), 0755);
  for (int session = 1; session <= script.sessions; ++session) {
    int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) _exit(1);
    timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    // Sessions are numbered from 1, so the files are session-1.log, session-1.eml and so on, and a
    // second run overwrites them.
    Session(fd, script, script.folder + "/session-" + std::to_string(session)).run();
    close(fd);
  }
  // _exit leaves the process without running exit handlers or flushing stdio buffers copied from
  // the parent.
  _exit(0);
}

}  // namespace

pid_t Start(const Script &script) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int on = 1;
  // SO_REUSEADDR lets back-to-back tests bind the same port while an earlier connection is still
  // in TIME_WAIT.
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(script.port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
      listen(listener, 8) != 0) {
    if (listener >= 0) close(listener);
    return -1;
  }
  // Listening before the fork: a client started after Start returns finds it.
  pid_t server = fork();
  if (server == 0) Serve(listener, script);
  // The parent closes its copy of the listener and keeps none. A failed fork returns -1 here,
  // matching the error result above.
  close(listener);
  return server;
}

bool Wait(pid_t server) {
  int status = 0;
  // True only for a normal exit with status 0. A server killed by its alarm, one whose accept
  // failed (status 1), and a non-positive pid all give false.
  return server > 0 && waitpid(server, &status, 0) == server && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace smtpsink
