#include "Game/UI/Rewards/RewardDisplay.h"

#include "Game/Common/Localization.h"
#include "Game/Data/UiNameCode.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
void RewardDisplay::Show(int32_t code, cv::Str id, int64_t amount, NGUI::UISprite* icon, NGUI::UILabel* amountLabel,
                         NGUI::UILabel* nameLabel)
{
    if (ScreenParts::IsLive(icon))
        icon->set_spriteName(IconSpriteOf(code, id));
    if (ScreenParts::IsLive(amountLabel))
        amountLabel->set_text(cv::DecimalText(amount));
    if (ScreenParts::IsLive(nameLabel))
        nameLabel->set_text(NameOf(code, id));
}

cv::Str RewardDisplay::IconSpriteOf(int32_t code, cv::Str id)
{
    if (code == 1)
        return CV_LIT(kCurrency1Sprite);
    if (code == 2)
        return CV_LIT(kCurrency2Sprite);
    return id.IsNull() ? cv::Str(cv::EmptyString()) : id;
}

cv::Str RewardDisplay::NameOf(int32_t code, cv::Str id)
{
    if (code == 1)
        return Localization::Get(CV_LIT(kCurrency1NameKey));
    if (code == 2)
        return Localization::Get(CV_LIT(kCurrency2NameKey));
    // An empty id names nothing: no "_name" key is composed for it.
    if (cv::Str::IsNullOrEmpty(id))
        return cv::EmptyString();
    // Items, equipment and materials are named by their row, found by key or id: the row id's
    // "<id>_name" (an asset key such as "item_potion_1" is not a key of the language table). A
    // row that is not found names nothing.
    if (NamedByRow(code))
        return RewardManager::get_Instance()->GetDisplayName(code, id.Get());
    return Localization::Get(id + CV_LIT(kNameSuffix));
}

bool RewardDisplay::NamedByRow(int32_t code)
{
    switch (code)
    {
    case 20: case 21: case 30: case 31: case 40: case 41: return true;
    default: return false;
    }
}

cv::Str RewardDisplay::GetIconSprite(cv::Str kindName, cv::Str id) { return IconSpriteOf(UiNameCode::FromName(kindName), id); }

cv::Str RewardDisplay::GetName(cv::Str kindName, cv::Str id) { return NameOf(UiNameCode::FromName(kindName), id); }
}  // namespace Game
