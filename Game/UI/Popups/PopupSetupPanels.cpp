/*
 * Fills and drives two popups: popup 8 shows a character's picture and stats, and popup 71 shows a
 * combine recipe for a held item or material and carries it out. Both take their setup as a named
 * call with an argument array through ReceiveCall. Popup 71 goes through Setup for items or
 * SetupVariant2 for materials; each records the source's id, key and kind, then Fill checks the
 * recipe and writes the labels. Increase, Decrease and Confirm work from that recorded source and
 * the current quantity, so a setup has to succeed before they mean anything. The recipe itself is
 * not kept but found again by the source key each time.
 */
#include "Game/UI/Popups/PopupSetupPanels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Stores/ServerStorage.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Inventory/InventoryScreen.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUITools.h"

namespace Game
{
namespace
{
// A part that was not found is passed over, so callers write to every label without checking and a
// missing one costs only its own text.
void SetupSetText(NGUI::UILabel* label, cv::Str text)
{
    if (label != nullptr)
        label->set_text(text);
}

void SetupSetSprite(NGUI::UISprite* sprite, cv::Str name)
{
    if (sprite != nullptr)
        sprite->set_spriteName(name);
}

// The picture on a renderer's own material; false without a live renderer.
bool SetupShowPicture(VexraEngine::Renderer* renderer, int32_t characterId)
{
    if (!ScreenParts::IsLive(renderer))
        return false;
    // True means only that the renderer is live: a missing material, or a character without a
    // picture, still counts as shown.
    if (VexraEngine::Material* material = renderer->get_material())
        material->set_mainTexture(CharacterPicture(characterId));
    return true;
}

void ClosePopup71() { PopupManager::GetInstance()->ClosePopup(RankedListPanel::kPopupId, false); }

// Names are localised under the id's decimal text followed by the suffix, so id 42 is looked up as
// "42" plus kNameSuffix.
cv::Str SetupLocalisedName(int32_t id)
{
    return Localization::Get(cv::Concat({cv::DecimalText(id), CV_LIT(RankedListPanel::kNameSuffix)}));
}
}  // namespace

VexraEngine::Texture* CharacterPicture(int32_t characterId)
{
    const cv::Str name = CharacterUnitModel::GetCharacterName(characterId);
    // Without a name the path would be the bare picture folder, so the load is not tried.
    if (cv::Str::IsNullOrEmpty(name))
        return nullptr;
    return VexraEngine::Resources::Load<VexraEngine::Texture>(cv::Concat({CV_LIT(kPictureFolder), name}));
}

// --- Popup 8 -------------------------------------------------------------------------------------

void ItemDetailPanel::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    int32_t id = 0;
    // Argument 0 is the owner record, which may be null, and argument 1 the character id; a call
    // without a readable id is ignored.
    if (call == cv::Str(CV_LIT(u"ItemDetailPanel.Setup")) && ScreenParts::ArgNumber(args, 1, id))
        Setup(ScreenParts::ArgAt(args, 0), id);
}

void ItemDetailPanel::Setup(System::Object* ownerRecord, int32_t id)
{
    // A caller may pass the id alone: the roster then supplies the owner. If it has none either,
    // owner stays null and the stats show placeholders.
    if (ownerRecord == nullptr)
        ownerRecord = UnitRosterManager::get_Instance()->FindByCharacterId(id);
    owner = ownerRecord;
    characterId = id;
    // The player's stored character entries are not built: none is held.
    characterEntry = nullptr;
    // The renderer is looked up by name only when the one held is not live, so repeated setups
    // reuse it.
    if (!ScreenParts::IsLive(pictureRenderer))
        pictureRenderer = ScreenParts::PartOf<VexraEngine::Renderer>(UIManager::FindNamed(get_transform(), kPictureName));
    // Leaving here keeps the old rows on screen, though owner and characterId already hold the new
    // values.
    if (!SetupShowPicture(pictureRenderer, id))
    {
        GameLog::Error(CV_LIT(u"Popup 8: the picture renderer is missing; the rows are kept."));
        return;
    }
    BuildPanels();
    if (owner != nullptr)
        ShowStats();
    else
        ShowEmptyStats();
}

NGUI::UILabel* ItemDetailPanel::StatLabel(int32_t index)
{
    return ScreenParts::PartAt<NGUI::UILabel>(UIManager::FindNamed(get_transform(), kStatsName), {index});
}

void ItemDetailPanel::ShowStats()
{
    auto* unit = cv::As<CharacterUnitModel>(owner);
    // The owner arrives as a plain object; one that is not a CharacterUnitModel is shown like no
    // owner at all.
    if (unit == nullptr)
    {
        ShowEmptyStats();
        return;
    }
    // The order here is the order of the stat labels: index 0 is the level, index 5 the class id.
    // Labels past the end of this list get the placeholder, so a new stat belongs at the end
    // unless the labels move too.
    const int32_t values[] = {unit->GetLevel(),        unit->GetLevelCap(),       unit->GetBand(),
                              unit->GetCurrentStatA(), unit->GetCurrentStatB(), unit->GetClassId()};
    for (int32_t i = 0; i < kStatCount; ++i)
        SetupSetText(StatLabel(i), i < static_cast<int32_t>(std::size(values)) ? cv::DecimalText(values[i])
                                                                                 : cv::Str(CV_LIT(kPlaceholder)));
}

void ItemDetailPanel::ShowEmptyStats()
{
    for (int32_t i = 0; i < kStatCount; ++i)
        SetupSetText(StatLabel(i), CV_LIT(kPlaceholder));
}

// --- Popup 71 ------------------------------------------------------------------------------------

void RankedListPanel::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    if (call == cv::Str(CV_LIT(u"RankedListPanel.Setup")))
        Setup(ScreenParts::ArgAt(args, 0));
    else if (call == cv::Str(CV_LIT(u"RankedListPanel.SetupVariant2")))
        SetupVariant2(ScreenParts::ArgAt(args, 0));
}

void RankedListPanel::Awake() { EnsureParts(); }

// Called from Awake and from both setups, so a setup that arrives before Awake still finds its
// labels.
void RankedListPanel::EnsureParts()
{
    // costLabel is assigned last and so marks the whole lookup as done; a part added below it
    // would break that order. If it is not found, the lookup simply runs again on the next call.
    if (costLabel != nullptr)
        return;
    VexraEngine::Transform* root = get_transform();
    sourceIcon = ScreenParts::PartAt<NGUI::UISprite>(root, {0, 0, 0});
    sourceCountLabel = ScreenParts::PartAt<NGUI::UILabel>(root, {0, 0, 1});
    sourceNameLabel = ScreenParts::PartAt<NGUI::UILabel>(root, {0, 0, 2});
    sourceStockLabel = ScreenParts::PartAt<NGUI::UILabel>(root, {0, 0, 3});
    targetIcon = ScreenParts::PartAt<NGUI::UISprite>(root, {0, 1, 0});
    targetCountLabel = ScreenParts::PartAt<NGUI::UILabel>(root, {0, 1, 1});
    targetNameLabel = ScreenParts::PartAt<NGUI::UILabel>(root, {0, 1, 2});
    quantityLabel = ScreenParts::PartAt<NGUI::UILabel>(root, {0, 1, 3});
    costLabel = ScreenParts::PartAt<NGUI::UILabel>(root, {0, 2});
}

// Accepts either the inventory entry itself or its unique id boxed as an int64 or int32. Any other
// key, null included, ends as "not held": logged, the popup closed and false returned.
bool RankedListPanel::Setup(System::Object* key)
{
    EnsureParts();
    isMaterial = false;
    sourceRef = key;
    int64_t uniqueId = 0;
    ListEntry* entry = nullptr;
    if (auto* stack = cv::As<ListEntry>(key))
        entry = stack;
    else if (key != nullptr && (key->GetClass() == cv::TypeOf<int64_t>() || key->GetClass() == cv::TypeOf<int32_t>()))
    {
        // Unboxing has to name the exact boxed type, so the class is tested first and an int32 is
        // widened afterwards.
        uniqueId = key->GetClass() == cv::TypeOf<int64_t>() ? cv::UnboxAs<int64_t>(key) : cv::UnboxAs<int32_t>(key);
        entry = ItemInventory::get_Instance()->FindEntry(uniqueId);
    }
    if (entry == nullptr || entry->get_Value() == nullptr)
    {
        GameLog::Error(CV_LIT(u"Popup 71: the source item is not held."));
        ClosePopup71();
        return false;
    }
    ItemRecord* row = entry->get_Value();
    sourceId = entry->GetIdIfValid();
    sourceKey = row->nameKey;
    sourceKind = entry->GetSlotCodeIfValid();
    const int32_t owned = ItemInventory::get_Instance()->CountByKeyAndSlot(sourceKind, sourceKey);
    return Fill(owned, row->displayKey, false);
}

// The material counterpart of Setup: the key is the material's name as a string, and isMaterial
// makes OwnedCount and Confirm use the material inventory from here on.
bool RankedListPanel::SetupVariant2(System::Object* key)
{
    EnsureParts();
    isMaterial = true;
    sourceRef = key;
    auto* name = cv::As<System::String>(key);
    ServerDataEntry* entry = name != nullptr ? MaterialInventory::get_Instance()->FindByKey(cv::Str(name)) : nullptr;
    if (entry == nullptr || entry->get_Record() == nullptr)
    {
        GameLog::Error(CV_LIT(u"Popup 71: the source material is not held."));
        ClosePopup71();
        return false;
    }
    MaterialRecord* row = entry->get_Record();
    sourceId = entry->GetIdIfValid();
    sourceKey = row->nameKey;
    sourceKind = entry->GetSlotCodeIfValid();
    const int32_t owned = MaterialInventory::get_Instance()->GetValueByKey(sourceKey);
    return Fill(owned, row->displayKey, true);
}

bool RankedListPanel::Fill(int32_t owned, cv::Str sourceIconName, bool outputIsMaterial)
{
    MasterDataRegistry* tables = MasterDataRegistry::get_Instance();
    const cv::Str key = sourceKey;
    // Recipes are matched on the input key alone, so the first row with this source's key is the
    // one used.
    ItemCombineRecord* recipe = tables->get_ItemCombineTable()->Find([&](ItemCombineRecord* r) { return r->inputKey == key; });
    if (recipe == nullptr)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kNoRecipeKey));
        ClosePopup71();
        return false;
    }
    // An input count below 1 would make the combine free of material, so such a row is refused
    // like one without an output kind.
    if (recipe->inputCount < 1 || cv::Str::IsNullOrEmpty(recipe->outputKind))
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kUnusableKey));
        ClosePopup71();
        return false;
    }
    SetupSetSprite(sourceIcon, sourceIconName);
    SetupSetText(sourceNameLabel, SetupLocalisedName(sourceId));
    const cv::Str output = recipe->outputKey;
    cv::Str targetIconName;
    int32_t targetId = 0;
    // The output is looked up in the same sort of table as the source: a material yields a
    // material, an item an item.
    if (outputIsMaterial)
    {
        if (MaterialRecord* made = tables->get_MaterialTable()->Find([&](MaterialRecord* r) { return r->nameKey == output; }))
        {
            targetIconName = made->displayKey;
            targetId = made->id;
        }
    }
    else if (ItemRecord* made = tables->get_ItemTable()->Find([&](ItemRecord* r) { return r->nameKey == output; }))
    {
        targetIconName = made->displayKey;
        targetId = made->id;
    }
    // An id of 0 stands for "no row found". The missing output is logged but does not close the
    // popup.
    if (targetId == 0)
        GameLog::Error(cv::Format(CV_LIT(u"Popup 71: the recipe's output {0} has no row."), output));
    SetupSetSprite(targetIcon, targetIconName);
    SetupSetText(targetNameLabel, SetupLocalisedName(targetId));
    SetupSetText(targetCountLabel, cv::DecimalText(recipe->outputCount));
    ShowAmounts(owned, recipe->inputCount, recipe->outputCount);
    ShowCost(recipe->cost);
    return true;
}

void RankedListPanel::ShowCost(int32_t cost)
{
    SetupSetText(costLabel, cv::Concat({CV_LIT(kCostPrefix), cv::DecimalText(int64_t{cost} * quantity)}));
}

// Counted afresh on every call, so the figures after a combine reflect what is left.
int32_t RankedListPanel::OwnedCount()
{
    if (isMaterial)
        return MaterialInventory::get_Instance()->GetValueByKey(sourceKey);
    return ItemInventory::get_Instance()->CountByKeyAndSlot(sourceKind, sourceKey);
}

// The largest quantity whose input total and cost both still fit an int32. With an input of 10 and
// a cost of 500 the widest is 500, giving 4294967, and 4294967 * 500 = 2147483500. The 1 in the
// list keeps the division from meeting zero.
int32_t RankedListPanel::MaxQuantity(int32_t inputCount, int32_t cost)
{
    const int64_t widest = std::max<int64_t>({int64_t{1}, int64_t{inputCount}, std::abs(int64_t{cost})});
    return static_cast<int32_t>(int64_t{INT32_MAX} / widest);
}

// Returns whether the quantity changed, so a step against either limit gives false; the labels are
// rewritten in both cases.
bool RankedListPanel::StepTo(int32_t value)
{
    const cv::Str key = sourceKey;
    ItemCombineRecord* recipe =
        MasterDataRegistry::get_Instance()->get_ItemCombineTable()->Find([&](ItemCombineRecord* r) { return r->inputKey == key; });
    const int32_t top = recipe != nullptr ? MaxQuantity(recipe->inputCount, recipe->cost) : INT32_MAX;
    const int32_t next = std::clamp(value, 1, top);
    const bool changed = next != quantity;
    // Must be stored before the labels are written: ShowRequirement and ShowCost multiply by the
    // member, not by an argument.
    quantity = next;
    if (recipe != nullptr)
    {
        ShowAmounts(OwnedCount(), recipe->inputCount, quantity);
        ShowCost(recipe->cost);
    }
    return changed;
}

void RankedListPanel::OnReturnClicked() { InventoryScreen::Reopen(); }

// At INT32_MAX the value is passed unchanged, as adding 1 would overflow before StepTo could clamp
// it.
bool RankedListPanel::Increase() { return StepTo(quantity == INT32_MAX ? quantity : quantity + 1); }

bool RankedListPanel::Decrease() { return StepTo(std::max(1, quantity - 1)); }

// Checks run in order: recipe, stock, currency, then storage space. The first that fails stops the
// combine and returns false; otherwise the inventory's own result is returned.
bool RankedListPanel::Confirm()
{
    const cv::Str key = sourceKey;
    ItemCombineRecord* recipe =
        MasterDataRegistry::get_Instance()->get_ItemCombineTable()->Find([&](ItemCombineRecord* r) { return r->inputKey == key; });
    if (recipe == nullptr || (isMaterial && MaterialInventory::get_Instance()->FindById(sourceId) == nullptr))
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kNoRecipeKey));
        return false;
    }
    // Both products are taken in 64 bits so they can be compared without wrapping. An input of 3
    // at quantity 4 needs 12, so 11 owned is refused. A cost beyond INT32_MAX is refused too,
    // which lets the negated cost below fit its cast.
    const int64_t needed = int64_t{recipe->inputCount} * quantity;
    const int64_t cost = int64_t{recipe->cost} * quantity;
    const int32_t owned = OwnedCount();
    if (owned <= 0 || owned < needed || cost > INT32_MAX)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kNotEnoughKey));
        return false;
    }
    // The profile shows its own shortage message.
    if (!UserProfile::get_Instance()->CanChangeCurrencyA(static_cast<int32_t>(-cost)))
        return false;
    // Copied so the callbacks carry the number rather than the recipe pointer; the quantity and
    // the owned count are read when they run.
    const int32_t input = recipe->inputCount;
    if (isMaterial)
        return MaterialInventory::get_Instance()->Combine(sourceKind, sourceKey, quantity, cv::Delegate<void()>::FromLambda([this, input]() {
            ShowAmounts(OwnedCount(), input, quantity);
        }));
    if (sourceKind == 2 && ServerStorage::get_Instance()->IsFull(1))
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kStorageFullKey));
        return false;
    }
    return ItemInventory::get_Instance()->Combine(sourceKind, sourceKey, quantity,
                                                  cv::Delegate<void(ListEntry*)>::FromLambda([this, input](ListEntry*) {
                                                      ShowAmounts(OwnedCount(), input, quantity);
                                                  }));
}

void RankedListPanel::ShowAmounts(int32_t owned, int32_t input, int32_t value)
{
    ShowRequirement(owned, input);
    SetupSetText(quantityLabel, cv::DecimalText(value));
}

void RankedListPanel::ShowRequirement(int32_t owned, int32_t input)
{
    SetupSetText(sourceCountLabel, cv::DecimalText(input));
    // The count label shows the input for one combine, the stock label the total: an input of 5 at
    // quantity 3 requires 15, so 14 owned picks the shortage text and 15 the normal one. Both
    // texts take the required amount as {0} and the owned amount as {1}.
    const int64_t required = int64_t{input} * quantity;
    const cv::Str key = owned < required ? cv::Str(CV_LIT(kStockShortageKey)) : cv::Str(CV_LIT(kStockNormalKey));
    const cv::Str format = Localization::Get(key);
    SetupSetText(sourceStockLabel, cv::Format(format, required, owned));
}

void RegisterPopupSetupClasses(cv::Image* image)
{
    cv::RegisterClass<ItemDetailPanel>(image);
    cv::RegisterClass<RevealGridEntry>(image);
    cv::RegisterClass<RankedListPanel>(image);
}
}  // namespace Game
