/*
 * Checks the order, removal, re-entrancy and capacity of CallbackArray. Each callback appends its
 * own character to the shared string s_Calls, so one comparison shows which entries ran and in
 * what order. The fixture empties that string before each test, and a test that starts a fresh
 * comparison clears it by hand. Callbacks that change the array while it runs reach it through
 * s_Target, which must be set before Invoke.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Startup/CallbackArray.h"
#include "Runtime/Core/Startup/LogCapture.h"

namespace
{
std::string s_Calls;

void CallA() { s_Calls += 'a'; }
void CallB() { s_Calls += 'b'; }
void CallC() { s_Calls += 'c'; }
// Reads one char through userData, so it must be registered with a valid pointer that is still
// alive at Invoke.
void CallWithData(const void* userData) { s_Calls += *static_cast<const char*>(userData); }
void CallWithFlag(bool flag) { s_Calls += flag ? 'T' : 'F'; }
void CallWithDataAndFlag(const void* userData, bool flag)
{
    s_Calls += *static_cast<const char*>(userData);
    s_Calls += flag ? 'T' : 'F';
}

class CallbackArrayTest : public testing::Test
{
protected:
    void SetUp() override { s_Calls.clear(); }
};
}

TEST_F(CallbackArrayTest, InvokesInRegistrationOrderWithAndWithoutUserData)
{
    static const char x = 'x';
    CallbackArray<void(bool)> array;
    array.Register(&CallWithFlag);
    array.Register(&CallWithDataAndFlag, &x);
    // The three-argument form has one slot for a plain function and one for a function with user
    // data; the unused slot is null.
    array.Register(nullptr, &CallWithDataAndFlag, &x);
    array.Invoke(true);
    EXPECT_EQ(s_Calls, "TxTxT");
    EXPECT_EQ(array.GetNumRegistered(), 3u);
}

TEST_F(CallbackArrayTest, StaticArrayNeedsNoConstructor)
{
    // constinit makes the build fail if the array needs run-time construction, so it is usable
    // before dynamic initialization.
    static constinit CallbackArray<void()> s_Array;
    EXPECT_EQ(s_Array.GetNumRegistered(), 0u);
    s_Array.Register(&CallA);
    s_Array.Invoke();
    // The static array outlives the test, so an entry left here would break the zero count if the
    // test were repeated in the same process.
    s_Array.Unregister(&CallA);
    EXPECT_EQ(s_Calls, "a");
    EXPECT_EQ(s_Array.GetNumRegistered(), 0u);
}

TEST_F(CallbackArrayTest, UnregisterRemovesOnlyTheFirstMatchingPair)
{
    static const char A = 'A', B = 'B';
    CallbackArray<void()> array;
    array.Register(&CallA);
    array.Register(&CallB);
    array.Register(&CallA);
    array.Register(&CallWithData, &A);
    array.Register(&CallWithData, &B);
    // The entries are a, b, a, A, B. Dropping the first a and the final B leaves "baA".
    array.Unregister(&CallA);
    array.Unregister(&CallWithData, &B);
    array.Invoke();
    EXPECT_EQ(s_Calls, "baA");

    // Absent pairs (also a function with other user data) change nothing.
    s_Calls.clear();
    array.Unregister(&CallC);
    array.Unregister(&CallWithData, &B);
    // CallB was stored without user data, so this pair does not match although the function does.
    array.Unregister(&CallB, &A);
    array.Invoke();
    EXPECT_EQ(s_Calls, "baA");
    EXPECT_EQ(array.GetNumRegistered(), 3u);
}

TEST_F(CallbackArrayTest, PlainFunctionKeepsItsUserDataForRemoval)
{
    static const char A = 'A';
    CallbackArray<void()> array;
    array.Register(&CallA, nullptr, &A);  // called without it, but stored with it
    // Removal compares the stored user data even for a function that never receives it, so this
    // call finds no match.
    array.Unregister(&CallA);
    EXPECT_EQ(array.GetNumRegistered(), 1u);
    array.Invoke();
    EXPECT_EQ(s_Calls, "a");
    array.Unregister(&CallA, &A);
    EXPECT_EQ(array.GetNumRegistered(), 0u);
}

namespace
{
// These callbacks take no arguments, so they find their array here. It points at a test's local
// array and must be set again for each new one.
CallbackArray<void()>* s_Target = nullptr;
void RemovesItself()
{
    s_Calls += 'r';
    s_Target->Unregister(&RemovesItself);
}
void AddsC()
{
    s_Calls += '+';
    // Removing first closes the gap, so CallC lands in the place the running pass has already
    // reached.
    s_Target->Unregister(&AddsC);
    s_Target->Register(&CallC);
}
}

TEST_F(CallbackArrayTest, ChangesDuringInvoke)
{
    CallbackArray<void()> array;
    s_Target = &array;
    array.Register(&CallA);
    array.Register(&RemovesItself);
    array.Register(&CallB);  // moves into the removed place and is skipped this time
    array.Register(&AddsC);  // removed itself, so C moves into its place and is skipped too
    array.Invoke();
    // After RemovesItself the list is A, B, AddsC and the pass goes on at index 2. AddsC then
    // leaves A, B, C, and index 3 is the end.
    EXPECT_EQ(s_Calls, "ar+");
    s_Calls.clear();
    array.Invoke();
    EXPECT_EQ(s_Calls, "abc");

    // An entry registered at the end during Invoke is called in the same pass.
    CallbackArray<void()> growing;
    s_Target = &growing;
    growing.Register([] {
        s_Calls += 'g';
        s_Target->Register(&CallA);
    });
    s_Calls.clear();
    growing.Invoke();
    EXPECT_EQ(s_Calls, "ga");
}

TEST_F(CallbackArrayTest, FullArrayReportsAndStaysUnchanged)
{
    CallbackArray<void()> array;
    LogCapture capture;
    for (int i = 0; i < kMaxCallback; ++i)
        array.Register(&CallA);
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(array.GetNumRegistered(), 64u);
    // The 65th entry is refused with one log message. Using CallB means an overwritten entry would
    // show up as a 'b' in the final string.
    array.Register(&CallB);
    EXPECT_EQ(array.GetNumRegistered(), 64u);
    const std::vector<CapturedMessage> messages = capture.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, "Callback registration failed. Increase kMaxCallback.");
    EXPECT_EQ(messages[0].mode, 17u);
    EXPECT_EQ(messages[0].line, 100);
    EXPECT_EQ(messages[0].file, "");
    array.Invoke();
    EXPECT_EQ(s_Calls, std::string(64, 'a'));
}
