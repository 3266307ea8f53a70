#pragma once
// The five widgets of an equipment data card from the owned piece under a key (its uid's decimal
// text, EquipmentInfoText::Find): the icon takes the equipment's icon sprite, and its second
// material variant (the mode flag) for a special piece (flag 1); the tint the scene manager's type
// colour of the rarity (GameSceneManager::GetTypeColor, its fallback colour for a rarity without
// a setting); the type icon kTypeSpritePrefix + the rarity; the value label kSpecialCaptionKey's
// text for a special piece, else kLevelCaptionPrefix + the level the equipment needs; the bonus
// label "+" + (level - 1) from level 2, else the empty text.
//
//     Game::DataCardFiller::Fill(icon, tint, bonusLabel, typeIcon, valueLabel, key);
//
// A key naming no valid piece empties the two labels and leaves the sprites. A widget that is null
// or destroyed is skipped. Main thread only.
#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/String.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWidget.h"

namespace Game
{
class DataCardFiller final
{
public:
    static constexpr const char16_t kTypeSpritePrefix[] = u"type_";
    static constexpr const char16_t kSpecialCaptionKey[] = u"item_caption_special";
    static constexpr const char16_t kLevelCaptionPrefix[] = u"Lv.";
    static constexpr const char16_t kBonusPrefix[] = u"+";

    static void Fill(NGUI::UISprite* icon, NGUI::UIWidget* tint, NGUI::UILabel* bonusLabel, NGUI::UISprite* typeIcon,
                     NGUI::UILabel* valueLabel, cv::Str key);
};
}  // namespace Game
