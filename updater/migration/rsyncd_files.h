// The owner and mode the migration gives the rsync daemon's secrets file:
// readable by root and the daemon's group only.
#pragma once

#include <sys/types.h>

inline constexpr uid_t kRsyncdSecretsOwner = 0;
inline constexpr gid_t kRsyncdSecretsGroup = 25;
inline constexpr mode_t kRsyncdSecretsMode = 0640;
