// Shared steps of the MTD functions: one request over a whole device.
#pragma once

#include <cstdint>

// Opens device read-write through the flash layer; a failure is logged
// under the caller's name. The descriptor, or -1.
int MTDOpenReadWrite(const char *caller, const char *device);

// Opens device read-write, reads its size with MEMGETINFO and issues request
// (MEMERASE, MEMLOCK or MEMUNLOCK) from 0 over that size. Failures are
// logged under the caller's name; failureFormat takes the device and errno.
int MTDRequestWholeDevice(const char *caller, const char *device, uint32_t request, const char *failureFormat);
