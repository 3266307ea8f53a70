#pragma once
// The texts of an owned equipment piece that the item popups show, in their least form until the
// item screens are built: its header (icon, rarity frame, type sprite, caption, plus level) and
// its stat lines (the five stat totals, with their names from the language table).
//
// - FillHeader: the icon sprite is the equipment's icon name, the frame takes the scene manager's
//   type colour of its rarity, the type sprite is kTypeSpritePrefix + the rarity, the caption
//   kSpecialCaptionKey's text for a special piece (flag 1), else kLevelCaptionPrefix + the level it
//   needs, and the plus level "+" + (level - 1), empty at level 1 or below.
// - StatLines: one line a stat, "<name> <total>" (a sign in front by `up`: "+" up, "-" down).
// - LevelStepLines: "<name> <total at level - 1> > <total at level>".
// - StatLinesWithIds / StatLinesWithIds2: the stat lines, then "#<id>" a line for each id.
//
// An item key is the piece's uid as decimal text, looked up in the equipment store; a key naming no
// piece (or no valid one) fills nothing and empties the labels. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
class DataEntry;

class EffectTextBuilder final
{
public:
    static constexpr const char16_t kTypeSpritePrefix[] = u"type_";
    static constexpr const char16_t kSpecialCaptionKey[] = u"item_caption_special";
    static constexpr const char16_t kLevelCaptionPrefix[] = u"Lv.";
    // The stat names' keys: kStatNameKey + 1 to 5.
    static constexpr const char16_t kStatNameKey[] = u"stat_name_";

    // The owned piece of the key (its uid's decimal text), or null.
    static DataEntry* Find(cv::Str itemKey);
    static void FillHeader(NGUI::UISprite* icon, NGUI::UISprite* frame, NGUI::UILabel* plusLabel,
                           NGUI::UISprite* typeSprite, NGUI::UILabel* captionLabel, cv::Str itemKey);
    static void StatLines(bool up, cv::Str itemKey, NGUI::UILabel* label);
    static void LevelStepLines(cv::Str itemKey, NGUI::UILabel* label);
    static void StatLinesWithIds(cv::Str itemKey, cv::List<int32_t>* ids, NGUI::UILabel* label);
    static void StatLinesWithIds2(cv::Str itemKey, cv::List<int32_t>* ids, NGUI::UILabel* label);
};
}  // namespace Game
