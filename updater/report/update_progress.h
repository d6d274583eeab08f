// The progress file the appliance's web interface polls while an update
// runs: one entry "%c:%d:      " (stage letter, value) at the start of
// "/tmp/update.progress", rewritten in place under an exclusive flock. The
// file is never truncated: the six blanks cover the tail of a longer entry.
#pragma once

// Stage letter of the progress entry.
using UpdateStage = char;
inline constexpr UpdateStage UPDATE_STAGE_ANALYSIS = 'A';
inline constexpr UpdateStage UPDATE_STAGE_FLASHING = 'P';
inline constexpr UpdateStage UPDATE_STAGE_CONFIGURATION = 'C';
inline constexpr UpdateStage UPDATE_STAGE_DONE = 'R';

inline constexpr const char *kProgressFile = "/tmp/update.progress";

// Writes the entry (letter, value). The result (that of UPDTWriteLockedFile)
// may be ignored: a dropped entry does not stop the update.
int UPDTSetProgress(UpdateStage letter, int value);

// Writes text at the start of the regular file path (created with mode 0644
// when missing; a symbolic link is refused) under an exclusive lock; wait
// non-zero retries a busy lock 20 more times. Returns 0, -1 (cannot be
// opened or created), -2 (lock not had) or -3 (the write failed).
int UPDTWriteLockedFile(const char *path, const char *text, int wait);
