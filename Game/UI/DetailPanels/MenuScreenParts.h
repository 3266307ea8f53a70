#pragma once
// The detail panel's parts by name (the prefab "UI/DetailPanel", Samples/Game) and the script
// texts of its fills and actions: the localisation keys, the sprite names, the formats and the
// messages the panels send to popup 11. The finders raise NullReferenceException for a part the
// panel lacks, as any use of a missing part does.
//
//     NGUI::UILabel* name = Game::MenuParts::Label(panel, Game::MenuParts::kName);
//     VexraEngine::Transform* sell = Game::MenuParts::ColumnButton(panel, 1);
//
// The root's children: "Frame" (its third child the level label), "CloseButton", "ActionRow"
// ("Row1" to "Row8", then "Status"; "Row7" holds the label "Count"), "SideColumn" ("Column1" to
// "Column3"), "LockBadge" (its first child the lock sprite), "Dimmer", "Name", "Stats" (its first
// child the divider), "Description", "Info1", "Info2", "Icon" (its first child the frame sprite,
// its second the count label), "Tint", "Marker1" and "Marker2". Main thread only.
#include "Game/Common/GameNamespace.h"

#include <cstdint>
#include <string>

#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "ScriptingAPI/RenderingClasses.h"

namespace Game::MenuParts
{
inline constexpr const char16_t kFrame[] = u"Frame";
inline constexpr const char16_t kCloseButton[] = u"CloseButton";
inline constexpr const char16_t kActionRow[] = u"ActionRow";
inline constexpr const char16_t kSideColumn[] = u"SideColumn";
inline constexpr const char16_t kLockBadge[] = u"LockBadge";
inline constexpr const char16_t kDimmer[] = u"Dimmer";
inline constexpr const char16_t kName[] = u"Name";
inline constexpr const char16_t kStats[] = u"Stats";
inline constexpr const char16_t kDescription[] = u"Description";
inline constexpr const char16_t kInfo1[] = u"Info1";
inline constexpr const char16_t kInfo2[] = u"Info2";
inline constexpr const char16_t kIcon[] = u"Icon";
inline constexpr const char16_t kTint[] = u"Tint";
inline constexpr const char16_t kFirstMarker[] = u"Marker1";
inline constexpr const char16_t kSecondMarker[] = u"Marker2";
inline constexpr const char16_t kStatus[] = u"Status";
inline constexpr const char16_t kCount[] = u"Count";

// --- Script texts: sprites, formats, suffixes
inline constexpr const char16_t kLockedSprite[] = u"lock_on";
inline constexpr const char16_t kUnlockedSprite[] = u"lock_off";
inline constexpr const char16_t kLevelFormat[] = u"+{0}";
inline constexpr const char16_t kNameSuffix[] = u"_name";
inline constexpr const char16_t kDescriptionSuffix[] = u"_desc";
inline constexpr const char16_t kCategorySuffix[] = u"_category";
inline constexpr const char16_t kEffectSuffix[] = u"_effect";
inline constexpr const char16_t kLineBreak[] = u"\n";
inline constexpr const char16_t kStatSeparator[] = u" ";
inline constexpr const char16_t kStatSuffix[] = u"";
inline constexpr const char16_t kValuePrefix[] = u"+";
inline constexpr const char16_t kLevelPrefix[] = u"Lv";
inline constexpr const char16_t kFramePrefix[] = u"frame_";
inline constexpr const char16_t kSpecialPrefix[] = u"\u2605";
inline constexpr const char16_t kSpecialCountText[] = u"EX";
inline constexpr const char16_t kCountPrefix[] = u"x";
inline constexpr const char16_t kCurrencyIconPrefix[] = u"icon_";
inline constexpr const char16_t kTitleFormat[] = u"{0} {1}";
inline constexpr const char16_t kDescriptionTail[] = u"";
inline constexpr const char16_t kPlaceholder[] = u"{0}";
inline constexpr const char16_t kTwoPlaceholders[] = u"{0}(+{1})";
inline constexpr const char16_t kBonusTypeA[] = u"recover_a";
inline constexpr const char16_t kBonusTypeB[] = u"recover_b";
inline constexpr const char16_t kPriceIcon[] = u"icon_coin";
inline constexpr const char16_t kEmptyRecipe[] = u"none";
// The currencies of reward codes 1 and 2: their name keys and icons.
inline constexpr const char16_t kCurrency1Key[] = u"currency_coin";
inline constexpr const char16_t kCurrency1Icon[] = u"coin";
inline constexpr const char16_t kCurrency2Key[] = u"currency_gem";
inline constexpr const char16_t kCurrency2Icon[] = u"gem";

// --- Localisation keys
inline constexpr const char16_t kFallbackKey[] = u"detail_panel_unknown";
inline constexpr const char16_t kStatusKey[] = u"detail_panel_status";
inline constexpr const char16_t kRequiredLevelKey[] = u"detail_panel_required_level";
inline constexpr const char16_t kSpecialKey[] = u"detail_panel_special";
inline constexpr const char16_t kOwnedCountKey[] = u"detail_panel_owned";
inline constexpr const char16_t kUsableKey[] = u"detail_panel_usable";
inline constexpr const char16_t kUsageTypePrefix[] = u"detail_panel_usage_";
inline constexpr const char16_t kStatKeyPrefix[] = u"stat_name_";
inline constexpr const char16_t kSellEquipmentKey[] = u"detail_sell_equipment";
inline constexpr const char16_t kSellItemKey[] = u"detail_sell_item";
inline constexpr const char16_t kLockedKey[] = u"detail_locked";
inline constexpr const char16_t kCannotSellKey[] = u"detail_cannot_sell";
inline constexpr const char16_t kUnequipKey[] = u"detail_unequip";
inline constexpr const char16_t kListFullKey[] = u"detail_list_full";
inline constexpr const char16_t kNoRecipeKey[] = u"detail_no_recipe";
inline constexpr const char16_t kCannotCombineKey[] = u"detail_cannot_combine";

// --- Messages to popup 11 and to the unit view
inline constexpr const char16_t kRefreshMessage[] = u"OnStorageRefresh";
inline constexpr const char16_t kUnequippedMessage[] = u"OnEquipmentRemoved";
inline constexpr const char16_t kListChangedMessage[] = u"OnStorageListChanged";
inline constexpr const char16_t kMovedToList1Message[] = u"OnMovedToList1";
inline constexpr const char16_t kMovedToList2Message[] = u"OnMovedToList2";
inline constexpr const char16_t kMessageA[] = u"OnDetailActionA";
inline constexpr const char16_t kMessageB[] = u"OnDetailActionB";
inline constexpr const char16_t kMessageC[] = u"OnDetailActionC";
inline constexpr const char16_t kUnitViewTag[] = u"UnitView";
inline constexpr const char16_t kUnitViewMessage[] = u"OnUnitEquipmentChanged";
// The game model table's keys of the unequip price per level and the free threshold.
inline constexpr const char16_t kUnequipPriceKey[] = u"equipment_unequip_price";
inline constexpr const char16_t kUnequipFreeKey[] = u"equipment_unequip_free_level";
inline constexpr int32_t kDefaultUnequipPrice = 500;
inline constexpr int32_t kDefaultUnequipFreeLevel = 0;

inline bool IsLive(const VexraEngine::Object* object) { return object != nullptr && !object->CvEqualsNull(); }

// The managed string of one of the texts above: made on first use and kept for the process, so
// that finding a part by name allocates nothing.
cv::Str TextOf(const char16_t* units);

// The named direct child (NullReferenceException when missing).
inline VexraEngine::Transform* Child(VexraEngine::Transform* parent, const char16_t* name)
{
    if (!IsLive(parent))
        cv::ThrowNullReference();
    VexraEngine::Transform* child = parent->Find(TextOf(name));
    if (!IsLive(child))
        cv::ThrowNullReference();
    return child;
}

inline VexraEngine::Transform* ChildAt(VexraEngine::Transform* parent, int32_t index)
{
    if (!IsLive(parent) || index >= parent->get_childCount())
        cv::ThrowNullReference();
    return parent->GetChild(index);
}

template <class T>
T* Part(VexraEngine::Transform* at)
{
    T* component = at->GetComponent<T>();
    if (!IsLive(component))
        cv::ThrowNullReference();
    return component;
}

inline NGUI::UILabel* Label(VexraEngine::Transform* root, const char16_t* name) { return Part<NGUI::UILabel>(Child(root, name)); }
inline NGUI::UISprite* Sprite(VexraEngine::Transform* root, const char16_t* name) { return Part<NGUI::UISprite>(Child(root, name)); }
inline VexraEngine::Transform* ActionRow(VexraEngine::Transform* root) { return Child(root, kActionRow); }
inline VexraEngine::Transform* SideColumn(VexraEngine::Transform* root) { return Child(root, kSideColumn); }
// Row buttons 1 to 8 and column buttons 1 to 3, by their place in the row or column.
inline VexraEngine::Transform* RowButton(VexraEngine::Transform* root, int32_t number) { return ChildAt(ActionRow(root), number - 1); }
inline VexraEngine::Transform* ColumnButton(VexraEngine::Transform* root, int32_t number) { return ChildAt(SideColumn(root), number - 1); }
inline NGUI::UILabel* StatusLabel(VexraEngine::Transform* root) { return Part<NGUI::UILabel>(Child(ActionRow(root), kStatus)); }
inline void SetShown(VexraEngine::Transform* part, bool shown) { part->get_gameObject()->SetActive(shown); }
}  // namespace Game::MenuParts

namespace Game
{
// The parts of one detail panel, found by name once (at the panel's first fill) and kept on its
// root, so that a panel opened again writes its widgets without searching for them.
class DetailPanelParts final : public VexraEngine::MonoBehaviour
{
public:
    NGUI::UILabel *level = nullptr, *name = nullptr, *stats = nullptr, *description = nullptr, *info1 = nullptr,
                  *info2 = nullptr, *iconCount = nullptr, *status = nullptr, *rowCount = nullptr;
    NGUI::UISprite *icon = nullptr, *iconFrame = nullptr, *tint = nullptr, *dimmer = nullptr, *lockSprite = nullptr;
    VexraEngine::Transform *actionRow = nullptr, *sideColumn = nullptr, *lockBadge = nullptr, *divider = nullptr;
    // Row buttons 1 to 8 and column buttons 1 to 3: arrays of transforms held as objects (the
    // fields' type is registered with or without the engine's classes).
    System::Object* rows = nullptr;
    System::Object* columns = nullptr;

    // The parts of the panel whose root this is (found and kept on the first call); a missing part
    // raises NullReferenceException.
    static DetailPanelParts* Of(VexraEngine::Transform* root);
    VexraEngine::Transform* Row(int32_t number) { return (*static_cast<cv::Array<VexraEngine::Transform*>*>(rows))[number - 1]; }
    VexraEngine::Transform* Column(int32_t number)
    {
        return (*static_cast<cv::Array<VexraEngine::Transform*>*>(columns))[number - 1];
    }

    CV_CLASS(DetailPanelParts, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(level, name, stats, description, info1, info2, iconCount, status, rowCount, icon, iconFrame, tint,
                              dimmer, lockSprite, actionRow, sideColumn, lockBadge, divider, rows, columns));
};
}  // namespace Game
