// The on-screen keyboard's state as the engine sees it: opening with parameters, show and hide,
// the user's text and closing, and the show request the shell takes at its repaint.
#include <gtest/gtest.h>

#include "Runtime/Platform/Keyboard.h"

namespace
{
struct KeyboardTest : ::testing::Test
{
    void SetUp() override { ResetKeyboard(); }
    void TearDown() override { ResetKeyboard(); }
};
}  // namespace

TEST_F(KeyboardTest, NothingHappensBeforeTheFirstOpening)
{
    IOSKeyboardShow();
    EXPECT_FALSE(IOSKeyboardIsActive());
    EXPECT_FALSE(IOSKeyboardIsInitialized());
    int32_t location = -1, length = -1;
    IOSKeyboardGetSelection(&location, &length);
    EXPECT_EQ(location, 0);
    EXPECT_EQ(length, 0);
    IOSKeyboardUserFinished(false);
    EXPECT_FALSE(IOSKeyboardIsDone());
}

TEST_F(KeyboardTest, OpenTypeAndClose)
{
    IOSKeyboardSetParams(7, 1, 0, 1, 0, "me@", "E-mail");
    EXPECT_TRUE(IOSKeyboardIsInitialized());
    EXPECT_FALSE(IOSKeyboardIsActive()) << "shown only when asked";
    const KeyboardParams& params = IOSKeyboardGetParams();
    EXPECT_EQ(params.type, 7);
    EXPECT_TRUE(params.autocorrection);
    EXPECT_TRUE(params.secure);
    EXPECT_FALSE(params.multiline);
    EXPECT_EQ(params.placeholder, "E-mail");
    EXPECT_EQ(IOSKeyboardGetText(), "me@");

    IOSKeyboardShow();
    IOSKeyboardUserText("me@example.org");
    int32_t location = 0, length = 1;
    IOSKeyboardGetSelection(&location, &length);
    EXPECT_EQ(location, 14);
    EXPECT_EQ(length, 0);
    IOSKeyboardUserFinished(true);
    EXPECT_FALSE(IOSKeyboardIsActive());
    EXPECT_TRUE(IOSKeyboardIsDone());
    EXPECT_TRUE(IOSKeyboardWasCanceled());
    EXPECT_EQ(IOSKeyboardGetText(), "me@example.org");
    IOSKeyboardUserText("ignored once closed");
    EXPECT_EQ(IOSKeyboardGetText(), "me@example.org");
    // A new opening reads neither done nor cancelled while it waits to be shown.
    IOSKeyboardSetParams(0, 0, 0, 0, 0, "again", "");
    EXPECT_FALSE(IOSKeyboardIsDone());
    EXPECT_FALSE(IOSKeyboardWasCanceled());

    // Opening again while up hides it first; showing again starts a new entry.
    IOSKeyboardShow();
    EXPECT_FALSE(IOSKeyboardIsDone());
    IOSKeyboardSetParams(42, 0, 1, 0, 1, nullptr, nullptr);
    EXPECT_FALSE(IOSKeyboardIsActive());
    EXPECT_EQ(IOSKeyboardGetParams().type, 0) << "outside the table: the default keyboard";
    EXPECT_EQ(IOSKeyboardGetText(), "");
}

TEST_F(KeyboardTest, AShowRequestIsTakenOnce)
{
    EXPECT_FALSE(TakeKeyboardShowRequest());
    RequestKeyboardShow();
    RequestKeyboardShow();
    EXPECT_TRUE(TakeKeyboardShowRequest());
    EXPECT_FALSE(TakeKeyboardShowRequest());
}

TEST_F(KeyboardTest, TheSelectionCountsUtf16UnitsOfTheText)
{
    // "é" is two UTF-8 bytes and one unit; U+1F600 four bytes and two units.
    IOSKeyboardSetParams(0, 0, 0, 0, 0, "a\xC3\xA9" "b\xF0\x9F\x98\x80", nullptr);
    int32_t location = -1, length = -1;
    IOSKeyboardGetSelection(&location, &length);
    EXPECT_EQ(location, 5);
    EXPECT_EQ(length, 0);
}
