#pragma once
// The assertion channel, for programmer errors only: a broken contract or an impossible state.
// Outside input (files, archives, the network, preferences, the command line) never asserts: it is
// logged and refused.
//
//     VEXRA_ASSERT(index < m_Count);
//     VEXRA_ASSERT_MSG(owner == this, "the block belongs to another pool");
//
// On in debug and sanitizer builds (no NDEBUG), off otherwise; a translation unit may define
// VEXRA_ASSERTIONS (0 or 1) before its first include to choose. A failed assertion is reported
// through the engine's log ("Assertion failed: <condition>", with the message after it, mode
// assert, with file and line) and then handed to the assertion hook: the test programs install one
// that fails the running test; the player installs none and goes on. Off, the condition is not
// evaluated.
#include <cstdint>

#ifndef VEXRA_ASSERTIONS
#ifdef NDEBUG
#define VEXRA_ASSERTIONS 0
#else
#define VEXRA_ASSERTIONS 1
#endif
#endif

// (the logged text, file, line); called on the failing thread after the log line.
using AssertionHook = void (*)(const char* text, const char* file, int32_t line);
void SetAssertionHook(AssertionHook hook);
AssertionHook GetAssertionHook();

// Logs the failure and calls the hook. message may be null.
void ReportAssertionFailure(const char* condition, const char* message, const char* file, int32_t line);

#if VEXRA_ASSERTIONS
#define VEXRA_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ReportAssertionFailure(#condition, nullptr, __FILE__, __LINE__))
#define VEXRA_ASSERT_MSG(condition, message) \
    ((condition) ? static_cast<void>(0) : ReportAssertionFailure(#condition, (message), __FILE__, __LINE__))
#else
#define VEXRA_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#define VEXRA_ASSERT_MSG(condition, message) static_cast<void>(sizeof(!(condition)))
#endif
