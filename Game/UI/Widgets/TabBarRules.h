#pragma once
// The tab bar's and the help pages' rules, apart from their scene objects: the colours of a tab by
// its state (the unavailable tab wins over the selected one) and the texts of a help page, whose
// keys are built from the open help popup and its page. Main thread only.
//
//     Game::TabColours colours = Game::TabBarRules::ColoursOf(i, selected, disabledIndex);
//     label->text = Game::TabBarRules::HelpBody(popupId, page);
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/String.h"

namespace Game
{
struct TabColour
{
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const TabColour&) const = default;
};

struct TabColours
{
    TabColour label, background, underline;
};

class TabBarRules final
{
public:
    static constexpr int32_t kFirstBodyLine = 2, kLastBodyLine = 9;

    // Unavailable (i = disabledIndex): red, red, clear; selected: black, black, white; any other:
    // white, white, clear.
    static TabColours ColoursOf(int32_t tab, int32_t selected, int32_t disabledIndex);
    // The help page's keys: "help_<popup>_<page>_title" for the heading, "help_<popup>_<page>_<n>"
    // for body line n.
    static cv::Str HeadingKey(int32_t popupId, int32_t page);
    static cv::Str LineKey(int32_t popupId, int32_t page, int32_t line);
    // The body: lines 2 to 9 while their keys exist, each followed by a line end; empty when the
    // key of line 2 is missing.
    static cv::Str HelpBody(int32_t popupId, int32_t page);
};
}  // namespace Game
