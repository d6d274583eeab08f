// What a run does first when the work folder holds the flashing mark of an
// update that was cut off after it began to change the flash: it puts the
// saved partitions back, so that it starts from the old system again
// instead of saving a half-written flash over the only good copy.
#pragma once

#include <functional>

// When the flashing mark is there: a group update, which has no backup of
// its own, stops with 15 and touches nothing; so does a run whose check()
// gives a result code instead of 0: 15 for a backup its manifest does not
// vouch for, or another code for a chip that cannot take it back now (the
// folder and the mark stay for the next run). Else putBack() writes the
// saved partitions back (20 when some did not come back, everything kept),
// and the work folder is removed. Each step is reported in syslog (under
// caller) and the update log. 0 to go on with the update, else the result
// code to stop with.
int UPDTPutBackInterruptedUpdate(const char *caller, const std::function<int()> &check,
                                 const std::function<bool()> &putBack);
