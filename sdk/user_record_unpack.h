// Splitting a passwd or shadow line into its record block.
#pragma once

#include <string>

// Splits line into exactly count fields (0x4000 otherwise) with a non-empty
// name (0x1A00), and sizes the growable record block for a header of
// headerSize bytes and the strings of the fields named in stringFields.
int UserRecordSplit(const char *line, int count, std::string *fields, void **record, int *size, int headerSize,
                    const int *stringFields, int stringCount);
// Copies a field's text behind the header; returns where it was put.
char *UserRecordPutString(char **next, const std::string &text);
// A shadow number: empty reads as emptyValue.
int UserRecordNumber(const std::string &field, int emptyValue);
