// Starting programs, pid files, the signal to the system event daemon and
// the local date.
#pragma once

struct VELTTIMEDATE {
  int year;   // four digits
  int month;  // 1 to 12
  int day;    // 1 to 31
  int hour;
  int minute;
  int second;
};

// Runs path directly (no shell) with up to four arguments, the first NULL
// ending the list, in a new session in "/" with an empty environment and
// silent standard streams, and waits for it. Returns its exit status (255
// when it could not be executed), or -1 with VLIB_ERR_CHILD when fork or the
// wait failed or the program was killed by a signal.
int VELTProcExec(const char *path, const char *arg1 = nullptr, const char *arg2 = nullptr, const char *arg3 = nullptr,
                 const char *arg4 = nullptr);
// The number at the start of a pid file ("%u\n"): 0 when it holds none, -1
// for a NULL path or a file that cannot be opened.
int VELTPidFileRead(const char *path);
// Sends signal to the system event daemon named by "/var/run/qirmd.pid":
// 0 when sent or when no such daemon runs, -1 when kill failed.
int VELTSignalQirmd(int signal);
// Fills date with the local date and time: 0, or -1 with VLIB_ERR_CLOCK.
int VELTTimeDateGet(VELTTIMEDATE *date);
