// The event trigger's lists: a press, a release and a click each run their own list with the
// trigger as `current`, a trigger started from another's callback restores the outer one, and
// `current` is null outside a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kits/Corvic/Runtime.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/Tests/KitRuntime.h"
#include "Kits/NGUI/UIEventTrigger.h"

namespace
{
using NGUI::UIEventTrigger;

TEST(EventTriggerTest, EachTouchRunsItsListWithTheTriggerAsCurrentAndANestedRunRestoresIt)
{
    StartKitTestRuntime();
    std::vector<std::string> runs;
    auto* outer = cv::New<UIEventTrigger>();
    uint32_t outerHandle = cv::NewStrongHandle(outer);
    auto* inner = cv::New<UIEventTrigger>();
    uint32_t innerHandle = cv::NewStrongHandle(inner);
    const auto note = [&runs](const char* what, UIEventTrigger* expected) {
        return cv::Delegate<void()>::FromLambda([&runs, what, expected] {
            runs.push_back(std::string(what) + (UIEventTrigger::current == expected ? "" : " (wrong current)"));
        });
    };
    NGUI::EventDelegate::Add(outer->onPress, note("outer press", outer));
    NGUI::EventDelegate::Add(outer->onPress, cv::Delegate<void()>::FromLambda([inner] { inner->OnClick(); }));
    NGUI::EventDelegate::Add(outer->onPress, note("outer after inner", outer));
    NGUI::EventDelegate::Add(outer->onRelease, note("outer release", outer));
    NGUI::EventDelegate::Add(outer->onClick, note("outer click", outer));
    NGUI::EventDelegate::Add(inner->onClick, note("inner click", inner));

    outer->OnPress(true);
    EXPECT_EQ(UIEventTrigger::current, nullptr);
    outer->OnPress(false);
    outer->OnClick();
    EXPECT_EQ(runs, (std::vector<std::string>{"outer press", "inner click", "outer after inner", "outer release",
                                              "outer click"}));
    EXPECT_EQ(UIEventTrigger::current, nullptr);
    cv::FreeHandle(innerHandle);
    cv::FreeHandle(outerHandle);
}
}  // namespace
