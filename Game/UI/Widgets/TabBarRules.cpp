/*
 * Maps a tab's state to fixed colours, and a popup and page number to localization keys and the
 * help text they lead to; nothing is stored between calls.
 */
#include "Game/UI/Widgets/TabBarRules.h"

#include "Game/Common/Localization.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
constexpr TabColour kRed{1, 0, 0, 1};
constexpr TabColour kBlack{0, 0, 0, 1};
constexpr TabColour kWhite{1, 1, 1, 1};
constexpr TabColour kClear{0, 0, 0, 0};
}  // namespace

TabColours TabBarRules::ColoursOf(int32_t tab, int32_t selected, int32_t disabledIndex)
{
    // Tested before the selection, so a tab that is both disabled and selected comes out red.
    if (tab == disabledIndex)
        return TabColours{kRed, kRed, kClear};
    if (tab == selected)
        return TabColours{kBlack, kBlack, kWhite};
    return TabColours{kWhite, kWhite, kClear};
}

cv::Str TabBarRules::HeadingKey(int32_t popupId, int32_t page)
{
    return cv::Format(CV_LIT(u"help_{0}_{1}_title"), popupId, page);
}

cv::Str TabBarRules::LineKey(int32_t popupId, int32_t page, int32_t line)
{
    return cv::Format(CV_LIT(u"help_{0}_{1}_{2}"), popupId, page, line);
}

cv::Str TabBarRules::HelpBody(int32_t popupId, int32_t page)
{
    cv::Str body = cv::EmptyString();
    for (int32_t line = kFirstBodyLine; line <= kLastBodyLine; ++line)
    {
        const cv::Str key = LineKey(popupId, page, line);
        if (!Localization::Exists(key))
            break;
        body = body + Localization::Get(key) + CV_LIT(u"\n");
    }
    return body;
}
}  // namespace Game
