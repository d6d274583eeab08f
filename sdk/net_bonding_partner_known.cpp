/*
 * Reads lines up to the first one starting with the partner MAC label and reports whether an
 * address other than all zeros follows it; no such line gives false.
 */
#include <cstring>

#include "net_texts.h"

bool VELTINetBondingPartnerKnown(std::FILE *text) {
  static const char kLabel[] = "\tPartner Mac Address: ";
  char line[256];
  while (std::fgets(line, sizeof line, text) != nullptr) {
    if (std::strncmp(line, kLabel, sizeof kLabel - 1) != 0) continue;
    size_t length = std::strlen(line);
    if (line[length - 1] == '\n') line[length - 1] = '\0';
    const char *address = line + sizeof kLabel - 1;
    address += std::strspn(address, " \t\r\n");
    return *address != '\0' && std::strcmp(address, "00:00:00:00:00:00") != 0;
  }
  return false;
}
