// Steps shared by the record-store functions.
#pragma once

#include "velt/bdb.h"

// Fills a Berkeley DB descriptor from (data, length).
void BDbDbtSet(DBT *descriptor, const void *data, int length);
// Copies the descriptor's bytes into a growable buffer pair and sets *size to
// the copied length; a zero-length value copies as an empty text.
int BDbDbtCopyOut(const DBT *descriptor, void **buffer, int *size);

// The failing Berkeley DB operations, for their log line and error code.
enum class BDbOperation { Close, Get, Put, Delete, Sequence };
// Logs the failure of operation (with errno) and sets its code; where the
// table has no code for the errno, the code is left alone.
void BDbReportFailure(BDbOperation operation, const char *file, int line);

// A get whose miss is no failure of the caller (an optional key, a probe
// before a put): 1 with the value copied as by VELTBDbGet, 0 when the key is
// not stored, without an error code, -1 when the store fails (code set).
int BDbGetIfStored(VELTBDB *handle, const void *key, int keyLength, void **value, int *valueSize);
// A delete whose miss is no failure: 1 deleted, 0 not stored (no code), -1.
int BDbDeleteIfStored(VELTBDB *handle, const void *key, int keyLength);

// A 4-byte int meta value, read through the handle; -1 with the get's code.
int BDbMetaIntGet(VELTBDB *handle, const char *key, int keyLength, int *value);
// The same for an optional meta key: 1 read, 0 not stored (no code), -1.
int BDbMetaIntGetIfStored(VELTBDB *handle, const char *key, int keyLength, int *value);
int BDbMetaIntSet(VELTBDB *handle, const char *key, int keyLength, int value);
// Reads a meta key into a new buffer the caller frees.
int BDbMetaGetNew(VELTBDB *handle, const char *key, int keyLength, void **buffer);
