#pragma once
// What the character group screens share: the texts' keys and formats, the widget helpers that
// skip a part the prefab lacks, and the character and group look-ups.
//
// Keys: a group's or a character's name is "name_<id>" (kNameFormat), a group's bonus text the
// format of "<id>_bonus" with its bonus amount, a reward's name "<reward id>_name". Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game::GroupScreenParts
{
inline constexpr char16_t kNameFormat[] = u"name_{0}";
inline constexpr char16_t kBonusSuffix[] = u"_bonus";
inline constexpr char16_t kRewardNameSuffix[] = u"_name";
inline constexpr char16_t kBandIconFormat[] = u"band_icon_{0}";
inline constexpr char16_t kLevelFormat[] = u"Lv.{0}";
// The two marks of a member slot and of a pick row: a unit that cannot stand (A), one engaged
// elsewhere (B).
inline constexpr char16_t kMarkA[] = u"MarkUnusable";
inline constexpr char16_t kMarkB[] = u"MarkEngaged";

// The localised text of the key made by the format applied to the id.
cv::Str KeyText(cv::Str format, int32_t id);
cv::Str NameText(int32_t id);
// The text of "<id>_bonus" formatted with the amount (shown unformatted when its placeholders do
// not fit, with a log line).
cv::Str BonusText(CharacterGroupRecord* group);
// A text used as a format with one value: a damaged one is logged and returned as it is.
cv::Str FormatOwn(cv::Str format, int64_t value);
CharacterRecord* FindCharacter(int32_t id);
void SetText(NGUI::UILabel* label, cv::Str text);
void SetSprite(NGUI::UISprite* sprite, cv::Str name);
void SetTint(NGUI::UIWidget* widget, float grey);
// The named child anywhere below the root (null when none).
VexraEngine::Transform* Named(VexraEngine::Transform* root, const char16_t* name);
// The slots' parent moved so that the first count of its n children are centred: x by
// (|x0| - |x1|) * (n - count) * 0.5, y kept when keepY (else 0), z 0; child i active exactly
// when i < count. Nothing with fewer than two children.
void CentreSlots(VexraEngine::Transform* parent, int32_t count, bool keepY);
}  // namespace Game::GroupScreenParts
