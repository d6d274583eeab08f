// The CRC-32 (the polynomial of zip and Ethernet) that the record of the
// saved partitions keeps for each copy.
#pragma once

#include <cstddef>
#include <cstdint>

// crc carried on over length bytes of data; start with 0.
uint32_t UPDTCrc32(uint32_t crc, const void *data, size_t length);
