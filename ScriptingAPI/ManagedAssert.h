#pragma once
// The assertion channel of managed code (the UI framework, the game's areas), for programmer
// errors only: a broken contract, an impossible state, a main-thread-only structure used from
// another thread. Outside input never asserts: it is logged and refused. The engine's header
// (Runtime/Core/Startup/Assert.h) is out of the managed areas' reach, so this one forwards it.
//
//     VEXRA_ASSERT(index < m_Count);
//     VEXRA_ASSERT_MSG(owner == this, "the list belongs to another pool");
//     VEXRA_ASSERT_MAIN_THREAD();   // before a class-wide scratch buffer is touched
//
// The kinds:
// - VEXRA_ASSERT(condition), VEXRA_ASSERT_MSG(condition, "why"): the engine's macros themselves.
// - VEXRA_ASSERT_MAIN_THREAD(): the calling thread is the engine's main thread (the one the player,
//   a test main or a benchmark declared), or no main thread is declared (a program that starts no
//   engine cannot tell; it passes). Its message is "used off the main thread".
// The engine's switch holds for all of them: on in debug and sanitizer builds (no NDEBUG), off
// otherwise, and off the condition is not evaluated. A failure is logged ("Assertion failed:
// <condition>", then the message, mode assert, with file and line) and handed to the assertion
// hook: the test programs fail the running test, the player goes on.
#include "Runtime/Core/Startup/Assert.h"

namespace VexraEngine
{
// True on the engine's main thread, and on every thread while no main thread is declared.
bool ScriptOnMainThread();
}  // namespace VexraEngine

#define VEXRA_ASSERT_MAIN_THREAD() VEXRA_ASSERT_MSG(::VexraEngine::ScriptOnMainThread(), "used off the main thread")
