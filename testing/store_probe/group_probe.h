// The group side of the store probe (see store_probe.cpp).
#pragma once

#include <string>

//   group-build USERS DOMAIN_USERS GROUPS
//                  writes generated group files over the accounts that
//                  "generate USERS DOMAIN_USERS" writes, builds the group
//                  store from them and dumps it back
//   group-print    prints every record of the three group stores, as the
//                  files are (no sync check)
int GroupProbe(const std::string &command, int argc, char **argv);
