#pragma once
// A report whose stack traces the caller already has (a managed exception's, taken where it was
// thrown): the entry goes out as ReportMessage's would, but the stack-trace provider is not asked.
// Null traces read as "". Any thread.
#include <cstdint>

void ReportMessageWithStackTraces(const char* message, const char* callbackStackTrace, const char* consoleStackTrace,
                                  int32_t errorNum, const char* file, int32_t line, uint32_t mode, int32_t instanceID);
