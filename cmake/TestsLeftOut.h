// The test macros of a source whose tests its preset does not run (vexra_tsan_test_sources in
// cmake/VexraTargets.cmake): each test body becomes an inline function, or an inline member of a
// class derived from its fixture, that nothing calls. The compiler still checks every body but
// gives none of them code, and the rest of the file (fixtures, registrations, helpers) is compiled
// as always. Included after the test framework's header, by a batch around the file's include (with
// the macros pushed before and popped after) or first by a source compiled alone.
#include <gtest/gtest.h>
#undef TEST
#undef TEST_F
#define TEST(suite, name) [[maybe_unused]] inline void VexraLeftOut_##suite##_##name()
#define TEST_F(suite, name)                                                                        \
    struct VexraLeftOut_##suite##_##name : suite                                                     \
    {                                                                                                \
        void VexraLeftOutBody();                                                                     \
    };                                                                                               \
    inline void VexraLeftOut_##suite##_##name::VexraLeftOutBody()
