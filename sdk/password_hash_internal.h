// The published primitives behind the Samba password hashes.
#pragma once

#include <cstddef>
#include <cstdint>

// One DES encryption (FIPS 46-3) of an 8-byte block with a 7-byte key spread
// over the 8 DES key bytes as the LAN Manager algorithm does.
void DesBlock(unsigned char output[8], const unsigned char input[8], const unsigned char key7[7]);
// MD4 (RFC 1320) of length bytes.
void Md4Digest(const unsigned char *data, size_t length, unsigned char digest[16]);
// The checks both Samba hashes make: a password, and an output of at least
// 16 bytes. 0, or -1 with 0x0D00 or 0x0100.
int HashArgumentsCheck(const char *password, const unsigned char *output, int outputSize);
