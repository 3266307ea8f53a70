#pragma once
// The runtime's contract checks, for programmer errors of its embedder only: a call made in the
// wrong state or on the wrong thread. What managed code may do by the managed rules (pass a null
// reference, index out of range) is answered as those rules say, with an exception or a null,
// and never asserted.
//
//     CV_ASSERT(tThread != nullptr);
//     CV_ASSERT_MSG(!state.initialized, "modules are set before Initialize");
//
// On without NDEBUG, off otherwise; a translation unit may define CV_ASSERTIONS (0 or 1) before its
// first include to choose. Off, the condition is not evaluated. A failure goes to the reporter the
// embedder installs (the engine installs its assertion channel when it starts the runtime: its log
// and assertion hook); without one it is written to standard error and the process aborts. The
// kit includes nothing of the engine, so it has this channel of its own.
#include <cstdint>

#ifndef CV_ASSERTIONS
#ifdef NDEBUG
#define CV_ASSERTIONS 0
#else
#define CV_ASSERTIONS 1
#endif
#endif

namespace cv
{
// (condition text, message or null, file, line); called on the failing thread.
using AssertionReporter = void (*)(const char* condition, const char* message, const char* file, int32_t line);
void SetAssertionReporter(AssertionReporter reporter);
void ReportAssertionFailure(const char* condition, const char* message, const char* file, int32_t line);
}  // namespace cv

#if CV_ASSERTIONS
#define CV_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::cv::ReportAssertionFailure(#condition, nullptr, __FILE__, __LINE__))
#define CV_ASSERT_MSG(condition, message) \
    ((condition) ? static_cast<void>(0) : ::cv::ReportAssertionFailure(#condition, (message), __FILE__, __LINE__))
#else
#define CV_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#define CV_ASSERT_MSG(condition, message) static_cast<void>(sizeof(!(condition)))
#endif
