// The kit's classes that need no engine, on the managed runtime alone: the callback entries, the
// button's state and click list with and without a press hook, the label's text, printed size and
// ticker rule with and without an offset provider.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Kits/Corvic/Runtime.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UICamera.h"
#include "Kits/NGUI/UILabel.h"

namespace
{
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}
void ReportError(cv::Str) { Calls().push_back("error"); }

class KitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static std::once_flag once;
        std::call_once(once, [] {
            static constexpr cv::ModuleEntry kModules[] = {
                {"VexraEngine.dll", "VexraEngine", &RegisterEngineScriptingClasses},
                {"NGUI.dll", "NGUI", &NGUI::RegisterClasses}};
            cv::SetModules(kModules, 2);
            cv::Initialize("NGUI Tests");
            cv::OpenAssembly("VexraEngine.dll");
            cv::OpenAssembly("NGUI.dll");
        });
        Calls().clear();
        NGUI::EventDelegate::SetErrorSink(&ReportError);
    }
    void TearDown() override
    {
        NGUI::EventDelegate::SetErrorSink(nullptr);
        NGUI::UIButton::SetPressHook(nullptr);
        NGUI::UILabel::SetFontSizeOffsetProvider(nullptr);
    }
    static cv::Delegate<void()>* Note(const char* what)
    {
        return cv::Delegate<void()>::FromLambda([what] { Calls().push_back(what); });
    }
};

TEST_F(KitTest, CallbackEntriesAddUnlessEqualRunInOrderDropOneShotsAndSurviveARaisingOne)
{
    auto* list = cv::New<cv::List<NGUI::EventDelegate*>>();
    cv::Delegate<void()>* a = Note("a");
    NGUI::EventDelegate* first = NGUI::EventDelegate::Add(list, a);
    EXPECT_EQ(NGUI::EventDelegate::Add(list, a, true), first) << "an equal callback is not added again";
    EXPECT_FALSE(first->oneShot);
    NGUI::EventDelegate::Add(list, cv::Delegate<void()>::FromLambda([] {
                                 Calls().push_back("raises");
                                 cv::ThrowByName("System", "InvalidOperationException", "broken");
                             }));
    NGUI::EventDelegate::Add(list, Note("once"), true);
    NGUI::EventDelegate::Add(list, Note("b"));
    EXPECT_EQ(NGUI::EventDelegate::Add(list, nullptr), nullptr);
    ASSERT_EQ(list->get_Count(), 4);

    NGUI::EventDelegate::Execute(list);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a", "raises", "error", "once", "b"}));
    EXPECT_EQ(list->get_Count(), 3) << "the one-shot entry left";
    Calls().clear();
    NGUI::EventDelegate::Execute(list);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a", "raises", "error", "b"}));
    EXPECT_TRUE(NGUI::EventDelegate::Remove(list, a));
    EXPECT_FALSE(NGUI::EventDelegate::Remove(list, a));
}

std::vector<std::string>& Presses()
{
    static std::vector<std::string> presses;
    return presses;
}
void RecordPress(NGUI::UIButton*, bool pressed) { Presses().push_back(pressed ? "down" : "up"); }

TEST_F(KitTest, AButtonClicksWhenEnabledWithItselfAsCurrentAndPressesReachTheHook)
{
    auto* button = cv::New<NGUI::UIButton>();
    NGUI::UIButton* seen = nullptr;
    NGUI::EventDelegate::Add(button->onClick, cv::Delegate<void()>::FromLambda([&seen] { seen = NGUI::UIButton::current; }));
    // No hook: a press changes the state only.
    button->OnPress(true);
    EXPECT_EQ(button->state, NGUI::UIButton::kPressed);
    button->OnPress(false);
    button->OnClick();
    EXPECT_EQ(seen, button);
    EXPECT_EQ(NGUI::UIButton::current, nullptr);

    Presses().clear();
    NGUI::UIButton::SetPressHook(&RecordPress);
    button->OnPress(true);
    button->OnPress(false);
    seen = nullptr;
    button->set_isEnabled(false);
    button->OnPress(true);
    button->OnClick();
    EXPECT_EQ(Presses(), (std::vector<std::string>{"down", "up"})) << "a disabled button ignores the touch";
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(button->state, NGUI::UIButton::kDisabled);
}

int32_t PlusTwo() { return 2; }

TEST_F(KitTest, ALabelRebuildsOnlyForANewTextAndPrintsWithTheProvidersOffset)
{
    auto* label = cv::New<NGUI::UILabel>();
    label->mFontSize = 20;
    EXPECT_EQ(label->GetPrintedFontSize(), 20) << "no provider";
    NGUI::UILabel::SetFontSizeOffsetProvider(&PlusTwo);
    EXPECT_EQ(label->GetPrintedFontSize(), 22);
    EXPECT_EQ(label->mFontSize, 20) << "the label's own size leaves the offset out";

    label->set_text(cv::Str("Hello"));
    label->set_text(cv::Str("Hello"));
    EXPECT_EQ(label->changeCount, 1) << "the same text twice rebuilds nothing";
    label->set_text(cv::Str(""));
    label->set_text(nullptr);
    EXPECT_EQ(label->changeCount, 2) << "null and empty are the same empty text";
}

TEST_F(KitTest, TheTickerScrollsOnlyATooWideTextOfALeftOrCentrePivot)
{
    auto* label = cv::New<NGUI::UILabel>();
    label->overflowMethod = NGUI::UILabel::kTicker;
    label->mWidth = 100;
    const struct
    {
        int32_t pivot, printed;
        bool ticker;
    } cases[] = {{3, 150, true}, {4, 150, true}, {5, 150, false}, {0, 150, false}, {1, 150, false},
                 {7, 150, false}, {3, 100, false}, {4, 60, false}};
    for (const auto& c : cases)
    {
        label->mPivot = c.pivot;
        EXPECT_EQ(label->TickerApplies(c.printed), c.ticker) << c.pivot << " " << c.printed;
    }
    label->overflowMethod = NGUI::UILabel::kClampContent;
    label->mPivot = 3;
    EXPECT_FALSE(label->TickerApplies(500)) << "only the ticker overflow";
}
}  // namespace
