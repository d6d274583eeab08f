// What a run does first when the work folder holds the flashing mark of an
// update that was cut off after it began to change the flash: it puts the
// saved partitions back, so that it starts from the old system again
// instead of saving a half-written flash over the only good copy.
#pragma once

#include <functional>

// When the flashing mark is there: a group update, which has no backup of
// its own, and a backup that vouched() finds incomplete stop with 15 and
// touch nothing; else putBack() writes the saved partitions back (20 when
// some did not come back, everything kept), and the work folder is removed.
// Each step is reported in syslog (under caller) and the update log. 0 to
// go on with the update, else the result code to stop with.
int UPDTPutBackInterruptedUpdate(const char *caller, const std::function<bool()> &vouched,
                                 const std::function<bool()> &putBack);
