#pragma once
// VEXRA_ADDRESS_SANITIZER and VEXRA_THREAD_SANITIZER: defined (as 1) in a build under
// AddressSanitizer or ThreadSanitizer, whichever the compiler. g++ says so with
// __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__; clang 14 defines neither and answers
// __has_feature instead. Code that behaves differently under a sanitizer tests these, never the
// compilers' own macros. (The kits, which include nothing of the engine, make the same test.)
//
//     #include "Runtime/Core/Utilities/Sanitizers.h"
//     #if defined(VEXRA_THREAD_SANITIZER)
//         ... what the sanitizer needs to see ...
//     #endif

#if defined(__SANITIZE_ADDRESS__)
#define VEXRA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXRA_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define VEXRA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VEXRA_THREAD_SANITIZER 1
#endif
#endif
