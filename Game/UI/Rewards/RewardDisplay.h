#pragma once
// A reward on screen: its icon, amount and name by kind code (UiNameCode) and id. Least form for
// the screens built so far, replaced by the reward screens' full display (icons from the
// character, item, equipment and material tables): the currencies show fixed sprites and names;
// items, equipment and materials (codes 20, 21, 30, 31, 40, 41: by key or by id) their row's name
// (RewardManager::GetDisplayName, the row id's "<id>_name"; none for a key no row has); every
// other kind the id's sprite and the id's localised name (the id followed by "_name"). An empty
// id names nothing.
//
//     Game::RewardDisplay::Show(code, id, amount, icon, amountLabel, nameLabel);
//
// Null widgets are skipped. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/String.h"

namespace NGUI
{
class UILabel;
class UISprite;
}  // namespace NGUI

namespace Game
{
class RewardDisplay final
{
public:
    static constexpr char16_t kCurrency1Sprite[] = u"icon_currency_1";
    static constexpr char16_t kCurrency2Sprite[] = u"icon_currency_2";
    static constexpr char16_t kCurrency1NameKey[] = u"currency_1_name";
    static constexpr char16_t kCurrency2NameKey[] = u"currency_2_name";
    static constexpr char16_t kNameSuffix[] = u"_name";

    static void Show(int32_t code, cv::Str id, int64_t amount, NGUI::UISprite* icon, NGUI::UILabel* amountLabel,
                     NGUI::UILabel* nameLabel);
    // The same by the kind's name.
    static cv::Str GetIconSprite(cv::Str kindName, cv::Str id);
    static cv::Str GetName(cv::Str kindName, cv::Str id);
    static cv::Str IconSpriteOf(int32_t code, cv::Str id);
    static cv::Str NameOf(int32_t code, cv::Str id);
    // Whether the code's name is its table row's (items, equipment, materials).
    static bool NamedByRow(int32_t code);
};
}  // namespace Game
