// The result of an update: the exit status of the updater, 0 to 24, each
// with a name the appliance's user interface shows. Several codes share a
// name. A bad command-line option exits with 255, which has no name.
#pragma once

enum UpgradeResult : int {
  UPGRADE_SUCCESS = 0,
  UPGRADE_ERR_OPEN_START_FOLDER = 1,
  UPGRADE_ERR_RETURN_START_FOLDER = 2,
  UPGRADE_ERR_ENTER_PATCH_FOLDER = 3,
  UPGRADE_ERR_READ_VERSION = 6,
  UPGRADE_ERR_READ_PATCH_VERSION = 7,
  UPGRADE_ERR_READ_MODEL = 8,
  UPGRADE_ERR_READ_PATCH_MODEL = 9,
  UPGRADE_ERR_VERSION = 10,
  UPGRADE_ERR_MODEL = 11,
  UPGRADE_ERR_COMPANY = 12,
  UPGRADE_ERR_PATCH = 13,
  UPGRADE_ERR_BACKUP = 15,
  UPGRADE_ERR_NO_SPACE = 16,
  UPGRADE_ERR_CONFIG_MIGRATION = 17,
  UPGRADE_ERR_PARTITION_TABLE = 18,
  UPGRADE_ERR_FLASH_PLAN = 19,
  UPGRADE_ERR_FLASH_WRITE = 20,
  UPGRADE_ERR_FTP_PORT_RANGE = 21,
  UPGRADE_ERR_DEFAULT_FS = 22,
  UPGRADE_ERR_DRIVER_BUFFER = 23,
  UPGRADE_ERR_REBOOT_NEEDED = 24,
};

inline constexpr int kUpgradeResultCount = 25;
// Exit status for a bad command-line option.
inline constexpr int kBadOptionStatus = 255;

// The name of a result code ("upgrade_success" ... "error_reboot"), or null
// for a value outside 0 to 24.
const char *SzUPDTResultName(int code);
