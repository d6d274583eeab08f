#pragma once
// What every exported call does first: add a line to the call log, clear the
// caller's exception record, and fail at once when a test scripted a
// failure of this function.

#include "libvlc2/libvlc.h"

#include <string>

enum FailureCode {
    kBadArgument = 1,
    kScriptedFailure = 2,
    kNoPicture = 3,
    kUnknownOption = 4,
    kOutOfMemory = 5,
};

// Logs "function(arguments)" (never with a cookie's value), clears the record and answers true when the
// call may go on; false when a scripted failure was raised on the record.
bool BeginCall(libvlc_exception_t* exception, const char* function, const std::string& arguments);
// Logs a call that takes no exception record.
void LogCall(const char* function, const std::string& arguments);
void Raise(libvlc_exception_t* exception, FailureCode code, const char* message);

// The call log and scripts, for the test exports.
void ScriptFailure(const char* function, int calls);
std::string CallLogText();
void ResetCallRecord();

// A number for a new handle of a kind ("instance", "media", "player"),
// counted from the last reset, and the name the call log gives it.
int NextHandleNumber(const char* kind);
std::string HandleName(const char* kind, int number);
