// A user's password in the three forms its consumers expect: MD5-crypt for
// "/etc/shadow", and the LAN Manager and NT hashes for the Samba password
// file. Failures return -1 (or NULL) with a code of vlib/error.h; no
// function logs a password.
#pragma once

// The MD5-crypt hash of password. The salt comes from saltSource: an old
// MD5-crypt hash keeps its salt; "" or a disabled-account mark ("!", "*")
// gets a fresh random salt; any other text gets "$1$" put in front of it.
// The result lives in crypt()'s buffer until the next call. NULL when crypt()
// gives no MD5-crypt text.
char *SzSDKIWrapMD5Encrypt(const char *password, const char *saltSource);
// 1 when text holds "$1$" followed by at least 10 characters, else 0.
int VELTUserIsPasswdMD5Encrypt(const char *text);
// The salt character of a value: |value| modulo 64 into "0-9A-Za-z./".
char UserSaltCharGet(int value);
// The 16-byte LAN Manager hash of a UTF-8 password: upper-cased, converted
// to the appliance's Windows code page, cut to 14 bytes. 0 or -1.
int VELTEncodingSmbLMHash(const char *password, unsigned char *output, int outputSize);
// The 16-byte NT hash (MD4 of the UTF-16LE text, at most 127 units) of a
// UTF-8 password; decoding stops at the first undecodable byte. 0 or -1.
int VELTEncodingSmbMD4Hash(const char *password, unsigned char *output, int outputSize);
