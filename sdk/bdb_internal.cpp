/*
 * Shared helpers of the db wrappers. They fill DBT descriptors, copy a found key or value into a
 * caller's reallocated buffer, and turn a failed db call's errno into a logged line and an error
 * code per operation. They also read and write int-valued meta records through the public get and
 * set calls. Meta ints are stored as the raw bytes of a native int, so a stored value shorter than
 * sizeof(int) is rejected as a parse error.
 */
#include "bdb_internal.h"

#include <syslog.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

// Only points the descriptor at the caller's bytes, which must stay valid for the db call.
void BDbDbtSet(DBT *descriptor, const void *data, int length) {
  descriptor->data = const_cast<void *>(data);
  descriptor->size = static_cast<size_t>(length);
}

int BDbDbtCopyOut(const DBT *descriptor, void **buffer, int *size) {
  // A zero-length value still gets a terminated block, so callers that read
  // it as text see "".
  int needed = descriptor->size == 0 ? 1 : static_cast<int>(descriptor->size);
  // The size variable holds the last copied length; after an empty value that
  // is 0 while the block (made here) still has its one byte.
  int allocated = *buffer == nullptr ? 0 : (*size > 0 ? *size : 1);
  // Example: copying a 5-byte value into a buffer last filled with 3 bytes asks to grow it from 3
  // to 5.
  if (VELTCheckAndRealloc(buffer, &allocated, needed) != 0) {
    syslog(LOG_ERR, "%s:%d VELTCheckAndRealloc failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  if (descriptor->size == 0) {
    static_cast<char *>(*buffer)[0] = '\0';
  } else {
    memcpy(*buffer, descriptor->data, descriptor->size);
  }
  *size = static_cast<int>(descriptor->size);
  return 0;
}

namespace {

// The error code a failed operation sets for each errno class.
struct FailureRule {
  const char *message;
  VLIBERRCODE io, interrupted, noSpace, readOnly, other;  // 0: no code
};

const FailureRule &RuleOf(BDbOperation operation) {
  // Close gives other errnos no code, so any earlier error code stays.
  static const FailureRule close{"%s:%d errno=%d/%m, db->close failed.",
                                 VLIB_ERR_IO,
                                 VLIB_ERR_INTERRUPTED,
                                 VLIB_ERR_NO_SPACE,
                                 VLIB_ERR_READ_ONLY,
                                 0};
  static const FailureRule get{"%s:%d errno=%d/%m, db->get failed.",
                               VLIB_ERR_IO,
                               VLIB_ERR_INTERRUPTED,
                               VLIB_ERR_CURSOR,
                               VLIB_ERR_CURSOR,
                               VLIB_ERR_CURSOR};
  static const FailureRule put{"%s:%d errno=%d/%m, db->put failed.",
                               VLIB_ERR_IO,
                               VLIB_ERR_INTERRUPTED,
                               VLIB_ERR_NO_SPACE,
                               VLIB_ERR_STORE,
                               VLIB_ERR_STORE};
  static const FailureRule del{"%s:%d errno=%d/%m, db->del failed.",
                               VLIB_ERR_IO,
                               VLIB_ERR_INTERRUPTED,
                               VLIB_ERR_NO_SPACE,
                               VLIB_ERR_DELETE,
                               VLIB_ERR_DELETE};
  static const FailureRule seq{"%s:%d errno=%d/%m, db->seq failed.",
                               VLIB_ERR_IO,
                               VLIB_ERR_INTERRUPTED,
                               VLIB_ERR_CURSOR,
                               VLIB_ERR_CURSOR,
                               VLIB_ERR_CURSOR};
  // Sequence, and any value not listed, fall through to the seq rule.
  switch (operation) {
    case BDbOperation::Close:
      return close;
    case BDbOperation::Get:
      return get;
    case BDbOperation::Put:
      return put;
    case BDbOperation::Delete:
      return del;
    case BDbOperation::Sequence:
      break;
  }
  return seq;
}

}  // namespace

void BDbReportFailure(BDbOperation operation, const char *file, int line) {
  // Saved before any other call can change errno.
  int error = errno;
  const FailureRule &rule = RuleOf(operation);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  syslog(LOG_ERR, rule.message, file, line, error);
#pragma GCC diagnostic pop
  // Example: a put failing with EROFS sets VLIB_ERR_STORE, while a close failing with EROFS sets
  // VLIB_ERR_READ_ONLY.
  VLIBERRCODE code = error == EIO      ? rule.io
                     : error == EINTR  ? rule.interrupted
                     : error == ENOSPC ? rule.noSpace
                     : error == EROFS  ? rule.readOnly
                                       : rule.other;
  // A zero code leaves the error record untouched.
  if (code != 0) VLIBErrSet(code, file, line);
}

// Returns 1 with *value set, 0 when absent or -1 on error; *value is written only on 1.
int BDbMetaIntGetIfStored(VELTBDB *handle, const char *key, int keyLength, int *value) {
  void *buffer = nullptr;
  int size = 0;
  int stored = BDbGetIfStored(handle, key, keyLength, &buffer, &size);
  // A shorter value can't fill an int; for example, a 2-byte record fails with a parse error.
  if (stored == 1 && size < static_cast<int>(sizeof(int))) {
    VLIBErrSet(VLIB_ERR_PARSE, kSource, __LINE__);
    stored = -1;
  }
  // Reads the leading int's bytes; any extra bytes of a longer value are ignored.
  if (stored == 1) memcpy(value, buffer, sizeof(int));
  // The temporary buffer is freed on every path.
  free(buffer);
  return stored;
}

int BDbMetaIntGet(VELTBDB *handle, const char *key, int keyLength, int *value) {
  int stored = BDbMetaIntGetIfStored(handle, key, keyLength, value);
  if (stored == 0) VLIBErrSet(VLIB_ERR_NOT_FOUND, kSource, __LINE__);
  return stored == 1 ? 0 : -1;
}

// Stores the sizeof(int) raw bytes of value.
int BDbMetaIntSet(VELTBDB *handle, const char *key, int keyLength, int value) {
  return VELTBDbSet(handle, key, keyLength, &value, sizeof value);
}

int BDbMetaGetNew(VELTBDB *handle, const char *key, int keyLength, void **buffer) {
  if (buffer == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  *buffer = nullptr;
  int size = 0;
  if (VELTBDbGet(handle, key, keyLength, buffer, &size) == 0) return 0;
  // On failure, any partly filled buffer is freed and *buffer reset, so the caller never owns
  // memory after -1.
  free(*buffer);
  *buffer = nullptr;
  return -1;
}
