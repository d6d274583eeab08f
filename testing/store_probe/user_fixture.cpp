/*
 * Builds an appliance's user files as text from a list of accounts. Generate puts in four system
 * accounts, then admin, guest and localUsers numbered users, and derives each user's fields from
 * its index; the four text builders then render that list in order. A uid counter starts at 1025,
 * and every user at i % 7 == 6 does not advance it, so it shares the uid of the user before.
 * Settings and smbpasswd lines are written only for accounts with hasSettings or hasSamba, which
 * system accounts never have.
 */
#include "user_fixture.h"

#include <crypt.h>

#include <cstdio>

namespace userfixture {

namespace {

// Name stems in several scripts; a number keeps every name unique.
const char *const kStems[] = {"user",
                              "m\xC3\xBCller",
                              "Jos\xC3\xA9",
                              "\xE7\x94\xA8\xE6\x88\xB7",
                              "anna maria",
                              "\xCE\x95\xCE\xBB\xCE\xAD\xCE\xBD\xCE\xB7",
                              "o.brien",
                              "d_ng",
                              "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD",
                              "\xE3\x81\x95\xE3\x81\x8F\xE3\x82\x89"};
// A stored hash of the password "fixture" for large fixtures.
const char *const kFixedHash = "$1$fixture0$TlgoDxSF2LiI8vBcXW/tR.";

// System accounts use their uid as gid and their name as description, have "*" as hash and no
// expiry, and stay out of the settings and smbpasswd files.
Account System(const std::string &name, int uid, const std::string &home, const std::string &shell) {
  return Account{name, uid, uid, name, home, shell, "*", 19000, 0, 99999, -1, 0, "", false, false, "", "", 0};
}

std::string Hex32(unsigned seed) {
  char text[33];
  // Each pass writes 8 hex digits and a terminator at offset 8 * i, so four passes fill 32 digits
  // and the last terminator lands in text[32]; the unsigned product wraps instead of overflowing.
  for (int i = 0; i < 4; ++i) snprintf(text + 8 * i, 9, "%08X", seed * 2654435761u + static_cast<unsigned>(i));
  return text;
}

}  // namespace

std::string PasswordOf(const std::string &name) { return "pw-" + name; }

Files Generate(int localUsers, int domainUsers, bool realHashes) {
  Files files;
  auto hashOf = [&](const std::string &name, int index) {
    if (!realHashes) return std::string(kFixedHash);
    char salt[16];
    // The salt follows the index, so index 5 gives "$1$s0000005" and each account's hash differs.
    snprintf(salt, sizeof salt, "$1$s%07d", index);
    return std::string(crypt(PasswordOf(name).c_str(), salt));
  };
  files.accounts = {System("root", 0, "/root", "/bin/sh"), System("daemon", 1, "/usr/sbin", "/usr/sbin/nologin"),
                    System("bin", 2, "/bin", "/usr/sbin/nologin"),
                    System("nobody", 99, "/nonexistent", "/usr/sbin/nologin")};
  // The index picks the varied fields: index 13 gives lastChange 19013, expire 20013, no mail (13
  // % 3 != 0) and Samba; index 22 has no Samba line (22 % 17 == 5).
  auto local = [&](const std::string &name, int uid, const std::string &desc, int privilege, int index) {
    Account account{name,
                    uid,
                    100,
                    desc,
                    "/var/services/homes/" + name,
                    "/bin/sh",
                    hashOf(name, index),
                    19000 + index % 300,
                    index % 11 == 0 ? 100000 : 0,
                    99999,
                    index % 13 == 0 ? 20000 + index : -1,
                    privilege,
                    index % 3 == 0 ? name + "@example.com" : "",
                    true,
                    index % 17 != 5,
                    Hex32(static_cast<unsigned>(index)),
                    Hex32(static_cast<unsigned>(index) + 7777),
                    0x5F000000u + static_cast<unsigned>(index)};
    if (name == "admin") account.mail.clear();
    files.accounts.push_back(account);
  };
  local("admin", 1024, "System default user", 31, 1);
  local("guest", 1025, "Guest", 0, 2);
  int uid = 1025;
  for (int i = 0; i < localUsers; ++i) {
    char name[96];
    snprintf(name, sizeof name, "%s%04d", kStems[i % 10], i);
    bool shares = i % 7 == 6;
    // For i = 0 to 5 uids run 1026 to 1031; i = 6 shares 1031, and i = 7 gets 1032.
    if (!shares) ++uid;
    // Descriptions hold the characters the escaping must carry.
    std::string desc = i % 5 == 0 ? "Room 1;2,3 ;, desk" : "member " + std::to_string(i);
    // The index is i + 3 because admin and guest took 1 and 2.
    local(name, uid, desc, i % 4, i + 3);
  }
  // The last uid handed out, written into the settings file's header.
  files.currentUid = uid;
  for (int i = 0; i < domainUsers; ++i) files.domainUsers.push_back("VELTDOM\\dom" + std::to_string(i));

  files.passwd = PasswdText(files.accounts);
  files.shadow = ShadowText(files.accounts);
  files.settings = SettingsText(files.accounts, files.currentUid);
  files.smbpasswd = SmbpasswdText(files.accounts);
  for (const std::string &name : files.domainUsers) files.domainUserList += name + ":" + std::to_string(1) + "\n";
  files.smbConf = "[global]\n\tworkgroup = VELTDOM\n\tsecurity = domain\n\n[public]\n\tpath = /volume1/public\n";
  files.veltinfo = "runsamba=\"yes\"\ncodepage=\"enu\"\n";
  return files;
}

std::string PasswdText(const std::vector<Account> &accounts) {
  std::string text;
  for (const Account &a : accounts)
    text += a.name + ":x:" + std::to_string(a.uid) + ":" + std::to_string(a.gid) + ":" + a.desc + ":" + a.home + ":" +
            a.shell + "\n";
  return text;
}

std::string ShadowText(const std::vector<Account> &accounts) {
  std::string text;
  for (const Account &a : accounts) {
    // The warning field is always 7 and the inactive field empty; an expire of -1 leaves its field
    // empty.
    text += a.name + ":" + a.hash + ":" + std::to_string(a.lastChange) + ":" + std::to_string(a.minimum) + ":" +
            std::to_string(a.maximum) + ":7::" + (a.expire >= 0 ? std::to_string(a.expire) : "") + ":\n";
  }
  return text;
}

std::string SettingsText(const std::vector<Account> &accounts, int currentUid) {
  std::string text = "#$_@UID__INDEX@_$" + std::to_string(currentUid) +
                     "$\n# record user misc, format \"user_name:user_privilege:user_mail\"\n";
  for (const Account &a : accounts)
    if (a.hasSettings) text += a.name + ":" + std::to_string(a.privilege) + ":" + a.mail + "\n";
  return text;
}

std::string SmbpasswdText(const std::vector<Account> &accounts) {
  std::string text;
  char change[16];
  for (const Account &a : accounts) {
    if (!a.hasSamba) continue;
    // Twelve characters, "LCT-" and eight hex digits, plus the terminator fit in change.
    snprintf(change, sizeof change, "LCT-%08X", a.changeTime);
    text += a.name + ":" + std::to_string(a.uid) + ":" + a.lm + ":" + a.nt + ":[U          ]:" + change + ":\n";
  }
  return text;
}

}  // namespace userfixture
