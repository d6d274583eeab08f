// The share side of the store probe (see store_probe.cpp).
#pragma once

#include <string>

//   share-build SHARES   writes a Samba configuration with reserved and
//                        unreadable sections, builds the share store from it
//                        and adds SHARES generated shares
//   share-print          prints every record of the share store, as the
//                        file is (no sync check)
int ShareProbe(const std::string &command, int argc, char **argv);
