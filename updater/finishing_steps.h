// What an update leaves behind when the flashing is over: the system archive
// moved into the work volume and the mark of a normal shutdown.
#pragma once

inline constexpr const char *kSystemArchive = "hda1.tgz";
inline constexpr const char *kMovedSystemArchive = "VeltUpgrade.tar.gz";

// Moves "hda1.tgz" from the patch folder to "VeltUpgrade.tar.gz" in the
// work volume when it exists; a failed move, also one whose command does
// not fit its buffer, is only logged.
void UPDTMoveSystemArchive(void);
// Marks a normal shutdown: on the system partition mounted at "/tmpRoot"
// when running from the ramdisk, else on the root. Results are ignored.
void UPDTMarkNormalShutdown(void);
