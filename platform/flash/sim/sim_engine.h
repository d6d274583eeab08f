// The simulated flash chip's behaviour: windows of the devices over one chip
// image, NOR programming, erase to 0xFF, lock bits, the vendor requests, the
// scripted kernel calls, the journal, fault injection and the power cut.
// Each function takes a session (the caller holds it for one operation).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "sim_state.h"

namespace flashsim {

// Counts the operation, records it for the power cut and checks the faults.
// Returns 0 to go on, or the errno of an injected failure. Does not return
// when the power fails at this operation (or failed before).
int beginOperation(Session &session, OpKind kind, int device, const std::string &what);
// Appends "<index> <what> = <result>" to the journal.
void journal(Session &session, const std::string &what, long result, int error);

// Reads and programs bytes of a device's window at offset. Return the byte
// count (0 at the end of the window) or -1 with errno.
ssize_t readWindow(Session &session, int device, uint64_t offset, void *buffer, size_t length);
ssize_t programWindow(Session &session, int device, uint64_t offset, const void *buffer, size_t length);
// One ioctl on a device; writable tells whether the descriptor was opened for
// writing. Returns 0 or -1 with errno.
int deviceRequest(Session &session, int device, bool writable, uint32_t request, void *argument, unsigned long value);

}  // namespace flashsim
