/*
 * Looks up the owned piece once and spreads its record over the card's widgets. Both labels are
 * rewritten on each call, with or without a piece, so a reused card does not keep the texts of the
 * piece before.
 */
#include "Game/UI/DetailPanels/DataCardFiller.h"

#include "Game/Common/Localization.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/UI/DetailPanels/EquipmentInfoText.h"
#include "Game/UI/Widgets/ScreenParts.h"

namespace Game
{
namespace
{
void SetCardText(NGUI::UILabel* label, cv::Str text)
{
    if (ScreenParts::IsLive(label))
        label->set_text(text);
}
}  // namespace

void DataCardFiller::Fill(NGUI::UISprite* icon, NGUI::UIWidget* tint, NGUI::UILabel* bonusLabel, NGUI::UISprite* typeIcon,
                          NGUI::UILabel* valueLabel, cv::Str key)
{
    DataEntry* entry = EquipmentInfoText::Find(key);
    if (entry == nullptr)
    {
        SetCardText(bonusLabel, cv::EmptyString());
        SetCardText(valueLabel, cv::EmptyString());
        return;
    }
    EquipmentRecord* record = entry->get_Second();
    const bool special = record->flag == 1;
    if (ScreenParts::IsLive(icon))
    {
        icon->set_spriteName(record->key4);
        // Set for ordinary pieces too, so an icon that last showed a special piece returns to its
        // first variant.
        icon->SetVariantB(special);
    }
    if (ScreenParts::IsLive(tint))
        tint->set_color(GameSceneManager::GetInstance()->GetTypeColor(record->rarity));
    SetCardText(valueLabel, special ? Localization::Get(CV_LIT(kSpecialCaptionKey))
                                    : cv::ConcatParts({CV_LIT(kLevelCaptionPrefix), cv::DecimalDigits(entry->GetSecondValue())}));
    // Rarity 3 gives the sprite name "type_3".
    if (ScreenParts::IsLive(typeIcon))
        typeIcon->set_spriteName(cv::ConcatParts({CV_LIT(kTypeSpritePrefix), cv::DecimalDigits(record->rarity)}));
    // This is the piece's own level, unlike the needed level in the value label: 1 leaves the
    // bonus empty, 5 shows "+4".
    const int32_t level = entry->GetFirstValueIfValid();
    SetCardText(bonusLabel, level >= 2 ? cv::ConcatParts({CV_LIT(kBonusPrefix), cv::DecimalDigits(int64_t{level} - 1)})
                                       : cv::Str(cv::EmptyString()));
}
}  // namespace Game
