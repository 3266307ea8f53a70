// The shell's on-screen keyboard: the emoji filter over composed character sequences, opening,
// typing, done and cancel as the engine's keyboard state sees them, and the covered area following
// the system keyboard's frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Classes/KeyboardDelegate.h"
#include "Classes/TouchTracking.h"
#include "Runtime/Platform/Keyboard.h"

namespace
{
TEST(EmojiFilter, RefusesEmojiAndAcceptsLetters)
{
    struct Case
    {
        const char* text;
        bool emoji;
    };
    const Case cases[] = {
        {"\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", true},  // a flag (two regional indicators)
        {"ok \xF0\x9F\x98\x80", true},               // a smiley after letters
        {"1\xE2\x83\xA3", true},                     // 1 + combining keycap
        {"\xC2\xA9", true},                          // U+00A9
        {"\xE2\x9D\xA4\xEF\xB8\x8F", true},          // U+2764 + variation selector
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", true},  // thumbs up with a skin tone
        {"Hello, world", false},
        {"\xE4\xB8\xAD\xE6\x96\x87", false},          // CJK
        {"\xF0\xA0\x80\x80", false},                 // U+20000, a supplementary CJK letter
        {"e\xCC\x81", false},                        // e + combining acute
        {"1\xEF\xB8\x8F\xE2\x83\xA3", false},        // the keycap as third unit is not the rule's second
        {"\xFF\xFE", false},                         // malformed bytes read as U+FFFD
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContainsEmoji(std::string_view(c.text)), c.emoji) << c.text;
    // A lone high surrogate is a sequence of one unit, no emoji.
    const char16_t lone[] = {0xD83D, u'a'};
    EXPECT_FALSE(ContainsEmoji(std::u16string_view(lone, 2)));
}

TEST(EmojiFilter, SequencesAreExtendedGraphemeClusters)
{
    using Seq = std::vector<std::pair<size_t, size_t>>;
    EXPECT_EQ(ComposedCharacterSequences(Utf8ToUtf16("e\xCC\x81x")), (Seq{{0, 2}, {2, 3}}));
    // Flag pairs: four indicators are two flags, not one run.
    EXPECT_EQ(ComposedCharacterSequences(Utf8ToUtf16("\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5")),
              (Seq{{0, 4}, {4, 8}}));
    // Joined by a zero-width joiner: one sequence.
    EXPECT_EQ(ComposedCharacterSequences(Utf8ToUtf16("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB")), (Seq{{0, 5}}));
    EXPECT_EQ(ComposedCharacterSequences(u"\r\n\n"), (Seq{{0, 2}, {2, 3}}));
}

struct KeyboardDelegateTest : ::testing::Test
{
    uikit::View gameView{uikit::Rect{{0, 0}, {667, 375}}};

    void SetUp() override
    {
        ResetKeyboard();
        ResetTouchTracking();
        IOSKeyboardSetParams(0, 1, 0, 0, 0, "start", "name");
        IOSKeyboardShow();  // a script opened the keyboard
    }
    void TearDown() override
    {
        KeyboardDelegate::Destroy();
        ResetKeyboard();
    }
    KeyboardDelegate& Open(const char* text, int32_t type = 0, bool hideInput = false)
    {
        KeyboardDelegate& k = KeyboardDelegate::Instance();
        k.Open({type, false, hideInput, text, ""});
        k.Show(&gameView);
        return k;
    }
};

TEST_F(KeyboardDelegateTest, TypingIsFilteredAndDoneReachesTheEngine)
{
    KeyboardDelegate& k = Open("start");
    EXPECT_TRUE(k.Type(" one"));
    EXPECT_FALSE(k.Type(" \xF0\x9F\x98\x80"));
    EXPECT_EQ(IOSKeyboardGetText(), "start one");
    k.Hide();
    EXPECT_TRUE(IOSKeyboardIsDone());
    EXPECT_FALSE(IOSKeyboardWasCanceled());
    EXPECT_EQ(IOSKeyboardGetText(), "start one");
}

TEST_F(KeyboardDelegateTest, CancellingReturnsTheInitialText)
{
    KeyboardDelegate& k = Open("start");
    k.Type("typed");
    k.Cancel();
    EXPECT_EQ(k.GetText(), "start");
    EXPECT_TRUE(IOSKeyboardWasCanceled());
    EXPECT_EQ(IOSKeyboardGetText(), "start");
}

TEST_F(KeyboardDelegateTest, OpeningWhileActiveClosesThePreviousOpening)
{
    KeyboardDelegate& k = Open("first");
    k.Open({0, true, false, "second", ""});
    EXPECT_TRUE(IOSKeyboardIsDone());  // the first opening was closed
    EXPECT_EQ(IOSKeyboardGetText(), "first");
    EXPECT_FALSE(k.IsDone());
    EXPECT_TRUE(k.IsActive());
    EXPECT_EQ(k.GetText(), "second");
}

// While the keyboard is up a script's text replaces the input's, so the next keystroke goes on from
// it; typing replaces the user's selection, which the engine's query reports in UTF-16 units; the
// input line's hide request takes effect at once.
TEST_F(KeyboardDelegateTest, AScriptsTextSelectionQueryAndInputLineReachTheOpenInput)
{
    InstallKeyboardViewHooks();
    KeyboardDelegate& k = Open("start");
    k.KeyboardDidShow({{0, 159}, {667, 216}});
    IOSKeyboardSetText("script \xC3\xA9");
    EXPECT_TRUE(k.Type("!"));
    EXPECT_EQ(IOSKeyboardGetText(), "script \xC3\xA9!");
    EXPECT_EQ(k.GetText(), "script \xC3\xA9!");
    const struct
    {
        int32_t location, length;
        const char* typed;
        const char* text;
        int32_t caret;
    } edits[] = {
        {0, 6, "SCRIPT", "SCRIPT \xC3\xA9!", 6},
        {7, 1, "\xF0\x9F\x8E\xB5", "", 0},   // an emoji is refused: nothing changes
        {7, 1, "e", "SCRIPT e!", 8},
        {20, 5, "?", "SCRIPT e!?", 10},   // clamped to the text's end
    };
    for (const auto& row : edits)
    {
        k.Select(row.location, row.length);
        int32_t location = -1, length = -1;
        IOSKeyboardGetSelection(&location, &length);
        EXPECT_EQ(location, std::min(row.location, 9)) << row.typed;
        if (!k.Type(row.typed))
        {
            EXPECT_EQ(row.caret, 0) << row.typed;
            continue;
        }
        EXPECT_EQ(IOSKeyboardGetText(), row.text);
        IOSKeyboardGetSelection(&location, &length);
        EXPECT_EQ(location, row.caret) << row.typed;
        EXPECT_EQ(length, 0) << row.typed;
    }
    IOSKeyboardSetInputHidden(true);
    EXPECT_TRUE(k.GetEditView().IsHidden());
    EXPECT_EQ(IOSKeyboardGetArea().height, 216);
    IOSKeyboardSetInputHidden(false);
    EXPECT_FALSE(k.GetEditView().IsHidden());
    EXPECT_EQ(IOSKeyboardGetArea().height, 216 + 40);
    k.Hide();
    EXPECT_EQ(IOSKeyboardGetText(), "SCRIPT e!?");
    RemoveKeyboardViewHooks();
}

TEST_F(KeyboardDelegateTest, TheAreaFollowsTheKeyboardFrame)
{
    KeyboardDelegate& k = Open("x");
    k.KeyboardDidShow({{0, 159}, {667, 216}});
    EXPECT_FALSE(k.GetEditView().IsHidden());
    const uikit::Rect area = k.QueryArea();
    EXPECT_EQ(area.origin.y, 159 - 40);  // the input line above the keyboard
    EXPECT_EQ(area.size.height, 216 + 40);
    EXPECT_EQ(k.GetTextFieldWidth(), 667 - 174);
    k.KeyboardDidChangeFrame({{0, 200}, {667, 175}});
    EXPECT_EQ(k.QueryArea().origin.y, 200 - 40);
    // Moved off screen: the edit view hides and the area clears.
    k.KeyboardDidChangeFrame({{0, 375}, {667, 216}});
    EXPECT_TRUE(k.GetEditView().IsHidden());
    EXPECT_EQ(k.QueryArea().size.height, 0);
    EXPECT_EQ(k.QueryArea().size.width, 0);
}

TEST_F(KeyboardDelegateTest, HidingTheInputLineNeedsATextKeyboard)
{
    KeyboardDelegate& numbers = Open("", 4, true);
    numbers.KeyboardDidShow({{0, 159}, {667, 216}});
    EXPECT_FALSE(numbers.GetEditView().IsHidden());
    KeyboardDelegate& text = Open("", 0, true);
    text.KeyboardDidShow({{0, 159}, {667, 216}});
    EXPECT_TRUE(text.GetEditView().IsHidden());
    EXPECT_EQ(text.QueryArea().origin.y, 159);
}

TEST_F(KeyboardDelegateTest, ASystemHideDuringARotationIsIgnored)
{
    KeyboardDelegate& k = Open("x");
    k.KeyboardDidShow({{0, 159}, {667, 216}});
    k.StartReorientation();
    k.KeyboardWillHide();
    EXPECT_FALSE(k.GetEditView().IsHidden());
    k.FinishReorientation();
    k.KeyboardWillHide();
    EXPECT_TRUE(k.GetEditView().IsHidden());
}

TEST_F(KeyboardDelegateTest, ToolbarTouchesNeverReachTheTouchTable)
{
    KeyboardDelegate& k = Open("x");
    k.KeyboardDidShow({{0, 159}, {667, 216}});
    SetTouchGameView(&gameView);
    uikit::Touch touch{};
    touch.view = const_cast<uikit::View*>(&k.GetFieldToolbar());
    touch.location = {10, 130};
    touch.tapCount = 1;
    IOSTouchesBegan({&touch}, {&touch});
    UpdateTouchesForFrame();
    EXPECT_EQ(GetTouchCount(), 0);
    SetTouchGameView(nullptr);
}
}  // namespace
