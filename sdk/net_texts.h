// Readers of the kernel's network texts.
#pragma once

#include <cstdio>

// The interface names of "/proc/net/dev" (after its two header lines, the
// text before ":" of each line without leading blanks and tabs), at most
// capacity of them; lines without ":", names of more than 15 characters and
// names beyond capacity are skipped. The count, or -1 on a read error.
int VELTINetDevNamesRead(std::FILE *text, char names[][16], int capacity);
// Whether a bonding state text names an 802.3ad partner: its first line
// beginning with "\tPartner Mac Address: " holds an address other than
// "00:00:00:00:00:00".
bool VELTINetBondingPartnerKnown(std::FILE *text);
