/*
 * Saves the download service's settings. The record becomes an ordered list of key/value pairs,
 * and every value is checked to fit inside a quoted value. Then, under the exclusive settings
 * lock, each pair is written to the settings file, or for the two passwords to a separate secrets
 * file. After the lock is released the scheduler gets SIGHUP; a failed signal is only logged.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "velt/download.h"
#include "vlib/file.h"
#include "vlib/lock.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

constexpr const char *kSettingsFile = "/etc/veltinfo.conf";

// secret sends the key to the passwords' file instead of the settings file.
struct Key {
  const char *name;
  std::string value;
  bool secret = false;
};

std::string YesNo(int value) { return value != 0 ? "yes" : "no"; }
std::string Number(int value) { return std::to_string(value); }
// A text field of the record, which need not end in a NUL.
template <size_t N>
std::string Text(const char (&field)[N]) {
  // strnlen stops at N, so a field filled to its end without a NUL still gives N characters.
  return std::string(field, strnlen(field, N));
}

// The keys in the order they are written; false for a btEncrypt the
// service does not know.
bool KeysOf(const VELTDOWNLOADINFO &info, std::vector<Key> *keys) {
  // Integers are written in decimal and flags as yes or no; order 1 becomes "user" and any other
  // value "request".
  static const char *const kEncryption[] = {"disable", "auto", "always"};
  // btEncrypt indexes kEncryption, so only 0, 1 and 2 pass; for example, 1 is written as "auto".
  if (info.btEncrypt < 0 || info.btEncrypt > 2) return false;
  *keys = {
      {"download_enabled", YesNo(info.enabled)},
      {"download_order", info.order == 1 ? "user" : "request"},
      {"download_when", Text(info.when)},
      {"download_ul_rate", Number(info.ulRate)},
      {"download_dl_rate", Number(info.dlRate)},
      {"download_start_port", Number(info.startPort)},
      {"download_end_port", Number(info.endPort)},
      {"download_port_map_enabled", YesNo(info.portMapEnabled)},
      {"download_seeding_interval", Number(info.seedingInterval)},
      {"download_seeding_ratio", Number(info.seedingRatio)},
      {"download_enable_dht", YesNo(info.enableDht)},
      {"download_dhtport", Number(info.dhtPort)},
      {"download_btencrypt", kEncryption[info.btEncrypt]},
      {"download_btmaxpeers", Number(info.btMaxPeers)},
      {"download_enable_amule", YesNo(info.enableAmule)},
      {"download_amule_ul_rate", Number(info.amuleUlRate)},
      {"download_amule_dl_rate", Number(info.amuleDlRate)},
      {"download_amule_tcp_port", Number(info.amuleTcpPort)},
      {"download_amule_udp_port", Number(info.amuleUdpPort)},
      {"download_amule_max_conn", Number(info.amuleMaxConn)},
      {"download_amule_auto_connect", Number(info.amuleAutoConnect)},
      {"download_amule_enable_obfuscation", Number(info.amuleEnableObfuscation)},
      {"download_amule_outgoing_obfuscation", Number(info.amuleOutgoingObfuscation)},
      {"download_amule_only_obfuscation", Number(info.amuleOnlyObfuscation)},
      {"download_amule_auto_update_server", Number(info.amuleAutoUpdateServer)},
      {"download_maxtasks", Number(info.maxTasks)},
      {"download_nzb_server", Text(info.nzbServer)},
      {"download_nzb_port", Number(info.nzbPort)},
      {"download_nzb_auth", YesNo(info.nzbAuth)},
      {"download_nzb_user", Text(info.nzbUser)},
      {"download_nzb_password", Text(info.nzbPassword), true},
      {"download_nzb_numconn", Number(info.nzbNumConn)},
      {"download_ftpmax_enable", YesNo(info.ftpMaxEnable)},
      {"download_ftpmax", Number(info.ftpMax)},
      {"download_email_notification", Number(info.emailNotification)},
      {"download_rapidshare_user", Text(info.rapidshareUser)},
      {"download_rapidshare_password", Text(info.rapidsharePassword), true},
  };
  return true;
}

// A value that would end its quoted value or its line early.
bool Writable(const std::string &value) { return value.find_first_of("\"\r\n") == std::string::npos; }

// The passwords' file exists, belongs to root and is readable by root only
// before a password is written into it (the rewrite keeps owner and mode).
bool PrepareSecretsFile() {
  // O_NOFOLLOW makes the open fail when the path is a symbolic link. The 0600 mode covers only a
  // newly created file, which is why owner and mode are set again below.
  int fd = open(VELT_DOWNLOAD_SECRETS_FILE, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ready = fchown(fd, 0, 0) == 0 && fchmod(fd, 0600) == 0;
  close(fd);
  return ready;
}

int WriteKeys(const std::vector<Key> &keys) {
  for (const Key &key : keys) {
    // Run before each password key, so with two passwords the file is prepared twice.
    if (key.secret && !PrepareSecretsFile()) return -1;
    const char *file = key.secret ? VELT_DOWNLOAD_SECRETS_FILE : kSettingsFile;
    // A failure stops the loop, and keys already written stay written.
    if (VLIBFileSetKeyValue(file, key.name, key.value.c_str(), VLIB_QUOTED_KEY_VALUE_FORMAT) < 0) return -1;
  }
  return 0;
}

}  // namespace

int VELTDownloadInfoSet(const VELTDOWNLOADINFO *info) {
  std::vector<Key> keys;
  // A null record leaves keys empty and valid false.
  bool valid = info != nullptr && KeysOf(*info, &keys);
  // Every value is checked before the lock is taken, so a password containing a double quote
  // rejects the whole call and nothing is written.
  for (const Key &key : keys) valid = valid && Writable(key.value);
  if (!valid || ErrVLIBFileLock(VLIB_LOCK_VELTINFO | VLIB_LOCK_EXCLUSIVE, 5) != 0) {
    syslog(LOG_ERR, "%s (%d) There is an error here.", kSource, __LINE__);
    return -1;
  }
  int result = WriteKeys(keys);
  // The lock is released before the result is checked, so both outcomes leave it free.
  VLIBFileUnlock(VLIB_LOCK_VELTINFO);
  if (result != 0) {
    syslog(LOG_ERR, "%s (%d) There is an error here.", kSource, __LINE__);
    return -1;
  }
  // The signal is sent only after every key is written and the lock released.
  if (VELTDownloadSchedulerSignal(SIGHUP) != 0) syslog(LOG_ERR, "%s (%d)Failed to hup scheduled.", kSource, __LINE__);
  return 0;
}
