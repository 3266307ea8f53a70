#pragma once
// The inventory screen's fixed names (children of its prefab, message and label keys, sprite
// prefixes) and the strict lookups its files share: a missing child or component raises
// NullReferenceException, the screen's rule for a prefab that lacks a part.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class ObjectTag;
}

namespace Game::InventoryParts
{
// --- Child names
inline constexpr char16_t kUnitMarker[] = u"UnitMarker";
inline constexpr char16_t kUnitDetail[] = u"UnitDetail";
inline constexpr char16_t kTabRow[] = u"TabRow";
inline constexpr char16_t kFooter[] = u"Footer";
inline constexpr char16_t kSellBar[] = u"SellBar";
inline constexpr char16_t kTotalPanel[] = u"TotalPanel";
inline constexpr char16_t kUnavailable[] = u"Unavailable";
inline constexpr char16_t kNewBadge[] = u"New";
// A unit item's content children.
inline constexpr char16_t kName[] = u"Name";
inline constexpr char16_t kLevel[] = u"Level";
inline constexpr char16_t kClass[] = u"Class";
inline constexpr char16_t kPortrait[] = u"Portrait";
inline constexpr char16_t kBonus[] = u"Bonus";
inline constexpr char16_t kPartyMark[] = u"PartyMark";
inline constexpr char16_t kStats[] = u"Stats";
inline constexpr char16_t kLevelPanel[] = u"LevelPanel";
inline constexpr char16_t kSlotRow[] = u"Slots";
inline constexpr char16_t kApply[] = u"Apply";
inline constexpr char16_t kMain[] = u"Main";
inline constexpr char16_t kParty[] = u"Party";
inline constexpr char16_t kMark[] = u"Mark";

// Grid slot children by index.
inline constexpr int32_t kSlotIcon = 0;
inline constexpr int32_t kSlotType = 1;
inline constexpr int32_t kSlotCount = 2;
inline constexpr int32_t kSlotCheck = 5;
inline constexpr int32_t kSlotLock = 7;
inline constexpr int32_t kTabCountLabel = 2;
inline constexpr int32_t kTabs = 3;
inline constexpr int32_t kGridColumns = 5;
inline constexpr float kCellSize = 100.0f;

// --- Texts
inline constexpr char16_t kSeparator[] = u" / ";
inline constexpr char16_t kTotalIdle[] = u"-";
inline constexpr char16_t kLevelPrefix[] = u"Lv.";
inline constexpr char16_t kPlusFormat[] = u"+{0}";
inline constexpr char16_t kPointsFormat[] = u"{0} / {1}";
inline constexpr char16_t kSpecialText[] = u"EX";
inline constexpr char16_t kRarityFramePrefix[] = u"frame_rarity_";
inline constexpr char16_t kEmptySlotPrefix[] = u"slot_empty_";
inline constexpr char16_t kUnitFramePrefix[] = u"frame_rank_";
inline constexpr char16_t kAwayPortrait[] = u"portrait_away";
inline constexpr char16_t kSaleIcon[] = u"icon_currency_a";
// The scene mode whose stat bars read full for units of a state above 0.
inline constexpr char16_t kFullBarsMode[] = u"Arena";

// --- Message and label keys
inline constexpr char16_t kLockedKey[] = u"inv_locked";
inline constexpr char16_t kSellConfirmKey[] = u"inv_sell_confirm";
inline constexpr char16_t kCannotJoinKey[] = u"inv_cannot_join";
inline constexpr char16_t kNoUnitCanEquipKey[] = u"inv_no_unit_can_equip";
inline constexpr char16_t kNoUnitKey[] = u"inv_no_unit";
inline constexpr char16_t kCannotEquipNowKey[] = u"inv_cannot_equip_now";
inline constexpr char16_t kReplaceKey[] = u"inv_replace_confirm";
inline constexpr char16_t kCannotRemoveKey[] = u"inv_cannot_remove";
inline constexpr char16_t kEquippedKey[] = u"inv_equipped";
inline constexpr char16_t kCannotSellKey[] = u"inv_cannot_sell";
inline constexpr char16_t kCannotUseNowKey[] = u"inv_cannot_use_now";
inline constexpr char16_t kToLevelKey[] = u"inv_to_level";
inline constexpr char16_t kMaximumKey[] = u"inv_maximum";
inline constexpr char16_t kMaterialsUnsellableKey[] = u"inv_materials_cannot_sell";

// The notified scene objects and their methods: party changes go to the roster's object, equips
// to the unit view the menu screens tell too.
inline constexpr char16_t kNotifyTag[] = u"UnitRoster";
inline constexpr char16_t kEquipNotifyTag[] = u"UnitView";
inline constexpr char16_t kAddedMessage[] = u"OnPartyMemberAdded";
inline constexpr char16_t kRemovedMessage[] = u"OnPartyMemberRemoved";
inline constexpr char16_t kEquippedMessage[] = u"OnUnitEquipmentChanged";

// A live engine object: not null and not destroyed (the screens' one test).
using ScreenParts::IsLive;

// Child i; NullReferenceException when there is none.
VexraEngine::Transform* Child(VexraEngine::Transform* parent, int32_t index);
// The named direct child; NullReferenceException when there is none.
VexraEngine::Transform* Named(VexraEngine::Transform* parent, const char16_t* name);
// The component on the transform's object; NullReferenceException when missing.
template <class T>
T* Part(VexraEngine::Transform* at)
{
    // A destroyed transform raises NullReferenceException from the engine's own lookup.
    if (at == nullptr)
        cv::ThrowNullReference();
    T* part = at->GetComponent<T>();
    if (!InventoryParts::IsLive(part))
        cv::ThrowNullReference();
    return part;
}
void Show(VexraEngine::Transform* at, bool shown);
bool Shown(VexraEngine::Transform* at);
void SetText(VexraEngine::Transform* at, cv::Str text);
void SetSprite(VexraEngine::Transform* at, cv::Str sprite);
// The 64-bit id of the object tag on the transform (0 for none or another value); the nearest
// tag at or above it with `above`.
int64_t TagId(VexraEngine::Transform* at);
int64_t TagIdAbove(VexraEngine::Transform* at);
void SetTagId(VexraEngine::Transform* at, int64_t id);
// The transform of the button being clicked (NullReferenceException outside a click).
VexraEngine::Transform* ClickedButton();
// The transform `levels` parents above the clicked button.
VexraEngine::Transform* ClickedAncestor(int32_t levels);
cv::Str Text(const char16_t* literal);
cv::Str Localized(const char16_t* key);
}  // namespace Game::InventoryParts
