#pragma once
// The stat and skill texts of an owned equipment piece in a kit label, as popup 78 shows them: a
// line a stat the piece carries (its current total above 0), in the order A to E, then its skills.
//
//     Game::EquipmentInfoText::SetLevelChangeText(true, key, label);   // the stats one level down
//
// Every text starts with the stat lines: kStatKeyA-E's text + kStatSeparatorText + a value prefix +
// the value + kStatLineEndText, and kLineBreakText once after them when there is at least one.
// - SetLevelChangeText (lower, key, label): the values at the level below (lower) or above: the
//   base stat + the growth bonus of that level (DataEntry::GetGrowthBonus, truncated) for a stat
//   its growth profile marks, the base alone otherwise. Then kSkillHeaderText, kValuePrefixB, a
//   line a carried skill (its description with its two base amounts at its own level, then
//   kLineBreakText) and kCloseText.
// - SetCurrentText (key, label): the same with the current totals.
// - SetPoolSkillTextA / B (key, pool ids, label): the current totals after kValuePrefixB, then a
//   line a pool id whose pool row and skill exist: the description with kOpenText + amount 1 +
//   kCloseText and kOpenText + amount 2 (text B closes it too), ended by kStatLineEndText (A) or
//   kLineBreakText (B). Nothing follows the last line.
// A skill description is the language text of the skill id + kSkillKeySuffix; its placeholders are
// filled by GameSceneManager::FormatIfPlaceholders (one without placeholders stays as it is).
//
// A key is an owned piece's uid as decimal text (Find). A key naming no valid piece leaves the
// label as it was, in all four. A growth key that names no growth profile (only a patch of the
// master rows makes one) writes the base values alone; the piece's totals log it, once a piece
// (DataEntry). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
class DataEntry;

class EquipmentInfoText final
{
public:
    static constexpr const char16_t kStatKeyA[] = u"stat_name_1";
    static constexpr const char16_t kStatKeyB[] = u"stat_name_2";
    static constexpr const char16_t kStatKeyC[] = u"stat_name_3";
    static constexpr const char16_t kStatKeyD[] = u"stat_name_4";
    static constexpr const char16_t kStatKeyE[] = u"stat_name_5";
    static constexpr const char16_t kStatSeparatorText[] = u" ";
    static constexpr const char16_t kValuePrefixA[] = u"[ffffff]";
    static constexpr const char16_t kValuePrefixB[] = u"[9ae6ff]";
    static constexpr const char16_t kStatLineEndText[] = u"[-]\n";
    static constexpr const char16_t kLineBreakText[] = u"\n";
    static constexpr const char16_t kSkillHeaderText[] = u"[ffd200]";
    static constexpr const char16_t kSkillKeySuffix[] = u"_effect";
    static constexpr const char16_t kOpenText[] = u"[ffd200]";
    static constexpr const char16_t kCloseText[] = u"[-]";

    // The owned piece of the key (its uid's decimal text) when it is valid, else null.
    static DataEntry* Find(cv::Str key);
    static void SetLevelChangeText(bool lower, cv::Str key, NGUI::UILabel* label);
    static void SetCurrentText(cv::Str key, NGUI::UILabel* label);
    static void SetPoolSkillTextA(cv::Str key, cv::List<int32_t>* poolIds, NGUI::UILabel* label);
    static void SetPoolSkillTextB(cv::Str key, cv::List<int32_t>* poolIds, NGUI::UILabel* label);
};
}  // namespace Game
