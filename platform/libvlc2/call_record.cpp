/*
 * Keeps one record for the whole process, guarded by its mutex: the call log, a failure script per
 * function, and a handle counter per kind. BeginCall appends to the log, clears the caller's
 * exception record, and spends one scripted failure if any is left. ScriptFailure sets the
 * scripts, and ResetCallRecord clears all three parts.
 */
#include "call_record.h"

#include "libvlc2/cookie_redaction.h"
#include "libvlc2/libvlc_test.h"

#include <map>
#include <mutex>

namespace {

struct CallRecord {
    std::mutex mutex;
    std::string log;
    // A positive value counts the failing calls still to come; 0 means none. A negative value is
    // never decremented, so every call fails.
    std::map<std::string, int> failuresLeft;  // -1: every call
    std::map<std::string, int> handleCounts;
};

CallRecord& Record() {
    static CallRecord record;
    return record;
}

}  // namespace

void LogCall(const char* function, const std::string& arguments) {
    CallRecord& record = Record();
    std::lock_guard lock(record.mutex);
    record.log += function;
    record.log += "(" + WithoutCookieValue(arguments) + ")\n";
    // A page that plays for hours calls the library many times a second,
    // and only tests read the log: it keeps the newest calls, dropping the
    // oldest whole lines down to half the limit, so that it is cut rarely.
    if (record.log.size() > LIBVLC2_CALL_LOG_LIMIT) {
        // The log always ends in '\n'. The cut keeps everything after the first newline at or past
        // size minus half the limit. For example, with a limit of 100 and a size of 120, the
        // search starts at 70.
        const size_t firstKept = record.log.find('\n', record.log.size() - LIBVLC2_CALL_LOG_LIMIT / 2) + 1;
        record.log.erase(0, firstKept);
    }
}

void Raise(libvlc_exception_t* exception, FailureCode code, const char* message) {
    if (!exception)
        return;
    exception->raised = 1;
    exception->code = code;
    exception->message = message;
}

bool BeginCall(libvlc_exception_t* exception, const char* function, const std::string& arguments) {
    // The call is logged before its script is checked, so a call that then fails still appears in
    // the log.
    LogCall(function, arguments);
    libvlc_exception_init(exception);
    CallRecord& record = Record();
    std::lock_guard lock(record.mutex);
    const auto script = record.failuresLeft.find(function);
    if (script == record.failuresLeft.end() || script->second == 0)
        return true;
    if (script->second > 0)
        --script->second;
    Raise(exception, kScriptedFailure, "scripted failure");
    return false;
}

void ScriptFailure(const char* function, int calls) {
    CallRecord& record = Record();
    std::lock_guard lock(record.mutex);
    record.failuresLeft[function] = calls;
}

std::string CallLogText() {
    CallRecord& record = Record();
    std::lock_guard lock(record.mutex);
    return record.log;
}

void ResetCallRecord() {
    CallRecord& record = Record();
    std::lock_guard lock(record.mutex);
    record.log.clear();
    record.failuresLeft.clear();
    record.handleCounts.clear();
}

int NextHandleNumber(const char* kind) {
    CallRecord& record = Record();
    std::lock_guard lock(record.mutex);
    // Counting restarts at 1 for each kind after a reset.
    return ++record.handleCounts[kind];
}

std::string HandleName(const char* kind, int number) {
    return std::string(kind) + "#" + std::to_string(number);
}
