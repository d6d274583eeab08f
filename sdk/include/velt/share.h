// Shares and the sections of the appliance's section files.
#pragma once

// The name of a section header line: the text after the first "[" (all of
// it when there is none), cut at its last "]", at most size - 1 bytes. 0, or
// -1 with 0x0D00 for NULL arguments, a size below 1 or an empty name.
int VELTShareParseSectionName(const char *line, char *buffer, int size);

struct VLIBSZLIST;
// Appends the names of the shares of the mask's kinds (1 to 7; 1 the
// ordinary shares) to *list:
// their count, or -1.
int VELTShareEnum(VLIBSZLIST **list, int kindMask);
