// Member state from the words of its member-tree files.
#pragma once

// The VELT_RAID_DISK_* state of a member whose "state" file begins with
// stateLine. A spare's state also needs the first line of its "slot" file:
// with slotLine NULL the answer is then -1 (read the slot and ask again).
int RaidIDiskStateOf(const char *stateLine, const char *slotLine);
