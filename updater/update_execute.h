// The runner for shell commands whose failure the updater wants to notice.
#pragma once

// Runs command through the shell. 0 when it exited normally with status 0;
// -1 (logged) when it could not be run, exited with another status or was
// ended by a signal; -1 without a log line for a null command.
int UPDTExecute(const char *command);
