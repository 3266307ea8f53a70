#pragma once
// The player's items and materials on the client.
//
// The stacks (the possessions as the server reports them): ItemInventory holds one ListEntry per
// owned item (an item stack holds one piece, so the same item received twice is two stacks), in
// insertion order and split by slot code into the slot-1 and slot-2 lists; MaterialInventory one
// ServerDataEntry per material possession, a received amount joining a stack that takes it whole
// (up to the material's maxStack). The whole-storage answer loads them (LoadFromRecords: an empty
// list keeps what is held, since the server never sends an empty storage on purpose), partial
// answers merge by unique id, rewards set counts by unique id and log a copy of what they set in
// the received log. The received log and the registry of marked unique ids (GenericRegistry, the
// ids as decimal texts) sit in the encrypted preference store; a received log stored damaged is
// logged and read as empty. A whole-storage answer of more than kMaxStacks records is refused with
// a log line and changes nothing.
//
//     Game::ItemInventory* items = Game::ItemInventory::get_Instance();
//     items->LoadFromRecords(records);                 // the 1208 answer's item list
//     items->CountByIdAndSlot(1, 203001);              // how many stacks of the item slot 1 holds
//     items->SetCountByUid(uid, 203001, 0);            // a reward took the stack: removed, logged
//
// The reward path checks and grants on the stacks: GetCount is what a box holds of an id (the
// valid stacks of the id with that slot code, and the per-box count, OwnedCountList, of grants
// whose entry key names no stack), CanChange compares it plus the amount with zero; GrantById
// gives the server's count to the stack of a decimal entry key (SetCountByUid), else to the box's
// count. The bundles are the pools that rewards name by key.
//
// Ids outside the item (material) table are never held. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Data/Items/UserItemData.h"
#include "Game/Player/Stores/GenericRegistry.h"
#include "Game/Server/Records/ListEntry.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Records/PossessionRecords.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class CharacterUnitModel;
class ServerRequest;

// One owned stack: its master id, the server's entry key and the count.
class OwnedCount final : public System::Object
{
public:
    int32_t id = 0;
    cv::Str entryKey;
    int32_t count = 0;
    CV_CLASS(OwnedCount, System::Object, CV_NONSERIALIZED(id, entryKey, count));
};

// The two boxes of owned stacks, by master id; what the item and material inventories share.
class OwnedCountList final : public System::Object
{
public:
    static constexpr int32_t kBoxCount = 2;
    cv::Dictionary<int32_t, OwnedCount*>* box1 = nullptr;
    cv::Dictionary<int32_t, OwnedCount*>* box2 = nullptr;

    OwnedCountList();
    // Null for a box other than 1 and 2.
    cv::Dictionary<int32_t, OwnedCount*>* Box(int32_t box);
    int32_t GetCount(int32_t box, int32_t id);
    int32_t EntryCount(int32_t box);
    // Stores the count under the id in the box (0 or less removes the stack).
    void SetCount(int32_t box, int32_t id, cv::Str entryKey, int32_t count);
    void Clear();
    CV_CLASS(OwnedCountList, System::Object, CV_NONSERIALIZED(box1, box2));
};

class ItemInventory final : public GenericRegistry<ItemInventory>
{
public:
    // The most records a whole-storage answer may carry (far above every storage limit).
    static constexpr int32_t kMaxStacks = 20000;

    bool loaded = false;
    cv::List<ListEntry*>* stacks = nullptr;
    cv::List<int32_t>* slotCodes = nullptr;
    cv::List<ListEntry*>* receivedLog = nullptr;
    cv::List<ListEntry*>* slot1Entries = nullptr;
    cv::List<ListEntry*>* slot2Entries = nullptr;
    // The first stack of each unique id (FindEntry).
    cv::Dictionary<int64_t, ListEntry*>* byUniqueId = nullptr;
    OwnedCountList* owned = nullptr;

    ItemInventory();
    // The preference keys and the message keys; they key stored data and never change.
    cv::Str GetStorageKey() override { return CV_LIT(u"item_inventory_marks"); }
    static cv::Str LogKey() { return CV_LIT(u"item_received_log"); }
    static cv::Str ResetKey() { return CV_LIT(u"possessions_reset"); }
    static cv::Str ResetText() { return CV_LIT(u"reset"); }
    static cv::Str CannotReceiveKey() { return CV_LIT(u"msg_item_cannot_receive"); }
    static cv::Str ShortageKey() { return CV_LIT(u"msg_item_insufficient"); }

    // --- Loading and saving
    // False and nothing changed for an empty list (or one above kMaxStacks, logged); otherwise the
    // lists cleared, each record added (not logged), loaded set.
    bool LoadFromRecords(cv::List<UserItemData*>* records);
    // False for an empty list; each record replaces the stack of its unique id (when it resolves)
    // or is added (not logged).
    bool MergeRecords(cv::List<UserItemData*>* records);
    void ClearLists();
    void ResetSaved();
    // The stored log (a damaged one is logged and read as empty); then the marks. False when the
    // stored log was damaged.
    bool LoadReceivedLog();
    void SaveReceivedLog();
    void ClearReceivedLog();

    // --- Adding and removing
    bool AddRecord(UserItemData* record, bool log);
    bool AddItem(int32_t slotCode, int64_t uniqueId, int32_t id, int32_t count, bool log);
    // Shows the cannot-receive message for a count of 0 and a negative count no stack covers.
    bool CanReceive(int32_t id, int32_t count);
    // The stack of the unique id: left as it is for a count other than 0, removed for 0; a new
    // slot-1 stack when none is (refused for unique id or count 0). What changed is logged with
    // the count given. Null when refused.
    ListEntry* SetCountByUid(int64_t uniqueId, int32_t id, int32_t count);
    ListEntry* SetCountByKey(int64_t uniqueId, cv::Str nameKey, int32_t count);
    bool Remove(ListEntry* stack);
    bool CanConsume(int32_t id, int32_t count);
    ListEntry* FindConsumable(int32_t id, int32_t count);
    bool Consume(int32_t id, int32_t count);
    bool ConsumeFrom(ListEntry* stack, int32_t count);

    // --- Lookups and counters (first match in insertion order)
    ListEntry* FindEntry(int64_t uniqueId);
    ListEntry* FindByUidAndSlot(int32_t slotCode, int64_t uniqueId);
    ListEntry* FindByIdAndSlot(int32_t slotCode, int32_t id);
    ListEntry* FindByKeyAndSlot(int32_t slotCode, cv::Str nameKey);
    cv::List<ListEntry*>* FindAllMatching(int32_t slotCode, cv::Str categoryKey);
    // A stack of the id that can add the count; null for a count of 0.
    ListEntry* FindStack(int32_t id, int32_t count);
    int32_t CountByIdAndSlot(int32_t slotCode, int32_t id);
    int32_t CountByKeyAndSlot(int32_t slotCode, cv::Str nameKey);
    // The same count under the second name some screens call.
    int32_t CountByKeyAndSlotB(int32_t slotCode, cv::Str nameKey) { return CountByKeyAndSlot(slotCode, nameKey); }
    int32_t CountByCategory(int32_t slotCode, cv::Str categoryKey);
    // The slot-1 stacks of use category 6 (the items that leave the stage).
    int32_t CountCategory6() { return CountByCategory(1, CategoryKey(6)); }
    // Slot 1 and 2 give their lists, any other slot code a new empty list.
    cv::List<ListEntry*>* GetListBySlot(int32_t slotCode);
    static ItemRecord* FindItemRowByKey(cv::Str nameKey);
    static int32_t GetItemIdByKey(cv::Str nameKey);
    // The bundle's rows of a weight above 0, in row order.
    static cv::List<ItemPoolRecord*>* FindBundleRows(cv::Str bundleKey);
    bool CanOpenBundle(cv::Str bundleKey, int32_t slotCode);
    // The item id of a row picked by weight; 0 when none can be picked.
    static int32_t PickFromBundle(cv::Str bundleKey);

    // --- Limits, slots and order
    // Slot 1 against the profile's capacity B, slot 2 against the storage tier's; false otherwise.
    bool IsFull(int32_t slotCode) { return WouldOverflow(slotCode, 0); }
    bool WouldOverflow(int32_t slotCode, int32_t extra);
    // Moves a valid stack held here to the other slot (to the end of the lists).
    bool ChangeSlot(ListEntry* stack, int32_t slotCode);
    // Asks the server to move a valid stack to another slot (request 1308: 1, the unique id and
    // the slot code as decimal texts, the empty text), with the callbacks. False, nothing sent,
    // for an invalid stack or one already in that slot.
    bool SendSlotChange(ListEntry* stack, int32_t slotCode, RequestListener* success, RequestListener* error);
    static int32_t Compare(ListEntry* a, ListEntry* b) { return ListEntry::CompareForList(a, b); }
    void SortSlot1();
    void SortSlot2();

    // --- Use and combination through the server (action request 1400; ItemUse.cpp)
    // The action numbers of the three actions.
    static constexpr int32_t kUseAction = 5;
    static constexpr int32_t kCombineMaterialAction = 72;
    static constexpr int32_t kCombineItemAction = 73;
    // The use rules' number of a category key: 1 to 12, 0 for another key and none.
    static int32_t CategoryNumber(cv::Str categoryKey);
    // The key of a use category 1 to 12; null for another number.
    static cv::Str CategoryKey(int32_t number);
    // Whether the stack's item may be used in the game's state now, by its row's use kind
    // (`labelNo`): 0 never, 1 only in profile state 3 with mode code 1 (in play), 2 only in profile
    // state 2, 9 always, any other value (and no row) never.
    static bool IsUsableNow(ListEntry* stack);
    // Checks the stack's category rules for the unit (0 for none) and sends the use (category 6 only
    // in profile state 1; category 8 only while the play state's lantern count is below the stage
    // parameter LanternLimitKey); a refusal
    // shows its message and sends nothing. A count of 0 or less (or no stack) closes the menu
    // screens. False when nothing was sent. The stacks change only by the server's answers.
    bool UseItem(ListEntry* stack, int32_t count, int64_t unitUniqueId);
    // The effect of an accepted use, then the item-used message to popup 11:
    // - categories 1 and 2: value A (B) restored by the row's amount grown by the recovery
    //   percentage, on the unit's battle unit when it is in a battle, else on its roster model
    //   (nothing at all, not even the message, when the roster has no such unit); then popup 7,
    //   the popups' root and value panel 1 (2) redraw;
    // - category 3: the answer record's C text (when not empty) gives the units their new progress;
    //   while the character detail popup is open it shows each unit's level and progress before
    //   and after; then the popups' root redraws;
    // - category 6: the play state's flag is set; in profile state 3 the field's play controller
    //   starts the party's exit and every popup redraws, else in the field scene
    //   (kLeaveSceneName) the game returns home keeping the data;
    // - category 8: the lantern message to popup 11, then the lantern panel (3) redraws;
    // - category 9: the C text is the character's new bond points.
    void OnItemUsed(ServerRequest* answer, ListEntry* stack, int64_t unitUniqueId, int32_t category);
    // The scene a leaving item returns home from outside profile state 3 (the flow's field scene).
    static constexpr char16_t kLeaveSceneName[] = u"Field";
    // The use request's error path: every menu screen closed.
    static void CloseMenus();
    // Combines times x the recipe's input count of the slot's stacks of the input key (the first
    // ones in inventory order); on success the callback runs once for each sent stack still held.
    bool Combine(int32_t slotCode, cv::Str inputKey, int32_t times, cv::Delegate<void(ListEntry*)>* callback);
    // The message keys of the use and combination rules.
    static cv::Str NoTargetKey() { return CV_LIT(u"msg_item_no_target"); }
    static cv::Str StatFullKey() { return CV_LIT(u"msg_item_stat_full"); }
    static cv::Str TopBandKey() { return CV_LIT(u"msg_item_top_band"); }
    static cv::Str NoRecipeKey() { return CV_LIT(u"msg_combine_no_recipe"); }
    static cv::Str NotEnoughKey() { return CV_LIT(u"msg_combine_not_enough"); }
    static cv::Str ItemUsedKey() { return CV_LIT(u"msg_item_used"); }
    static cv::Str LeaveRefusedKey() { return CV_LIT(u"msg_item_cannot_leave"); }
    static cv::Str LanternFullKey() { return CV_LIT(u"msg_item_lantern_full"); }
    static cv::Str LanternUsedKey() { return CV_LIT(u"msg_item_lantern_used"); }
    // The stage parameter whose value the lantern count must stay below for a lantern item.
    static cv::Str LanternLimitKey() { return CV_LIT(u"stage_gauge_full"); }

    // --- The reward path's counts per box (see the header)
    // The id of the item table's first row whose name key equals the key; 0 when none.
    static int32_t FindIdByKey(cv::Str nameKey);
    static bool HasId(int32_t id);
    // False without a message for an id outside the item table; true when the amount is not 0 and
    // GetCount plus the amount is at least 0; otherwise shows the shortage message.
    bool CanChange(int32_t box, int32_t id, int32_t amount);
    // The server's count of the item; nothing for an id (or key) outside the table. An entry key of
    // decimal digits is the stack's unique id: the stacks take the count as SetCountByUid gives
    // it; another key keeps the count in box 1 beside the stacks.
    void GrantById(cv::Str entryKey, int32_t id, int32_t count);
    void GrantByKey(cv::Str entryKey, cv::Str nameKey, int32_t count);
    // What the box holds of the id: its valid stacks' counts in that slot and the box's count of
    // grants under other keys.
    int32_t GetCount(int32_t box, int32_t id);
    // The item ids of the bundle's pool rows, in row order (empty for an unknown key).
    static cv::List<int32_t>* GetBundle(cv::Str bundleKey);
    // A bundle a reward may name: it has rows and every row's item exists.
    static bool IsValidBundle(cv::Str bundleKey);
    // The counts and the stacks.
    void Clear()
    {
        owned->Clear();
        ClearLists();
    }
    CV_CLASS(ItemInventory, GenericRegistry<ItemInventory>,
             CV_NONSERIALIZED(loaded, stacks, slotCodes, receivedLog, slot1Entries, slot2Entries, byUniqueId, owned));
};

class MaterialInventory final : public GenericRegistry<MaterialInventory>
{
public:
    static constexpr int32_t kMaxStacks = ItemInventory::kMaxStacks;

    bool loaded = false;
    cv::List<ServerDataEntry*>* stacks = nullptr;
    cv::List<ServerDataEntry*>* receivedLog = nullptr;
    cv::Dictionary<int64_t, ServerDataEntry*>* byUniqueId = nullptr;
    OwnedCountList* owned = nullptr;

    MaterialInventory();
    cv::Str GetStorageKey() override { return CV_LIT(u"material_inventory_marks"); }
    static cv::Str LogKey() { return CV_LIT(u"material_received_log"); }
    // The material whose count GetSpecialCount answers and ConsumeSpecialOne uses (a row of the
    // material table: the group token).
    static cv::Str SpecialKey() { return CV_LIT(u"mat_group_token"); }
    static cv::Str ShortageKey() { return CV_LIT(u"msg_material_insufficient"); }

    // As the item inventory's; a merge logs the records it adds.
    bool LoadFromRecords(cv::List<UserMaterialData*>* records);
    bool MergeRecords(cv::List<UserMaterialData*>* records);
    void ClearLists();
    void ResetSaved();
    bool LoadReceivedLog();
    void SaveReceivedLog();
    void ClearReceivedLog();
    bool AddRecord(UserMaterialData* record, bool log);
    // Into the first stack that takes the count whole (at most the row's maxStack), else a new one.
    bool AddMaterial(int32_t slotCode, int64_t uniqueId, int32_t id, int32_t count, bool log);
    bool CanReceive(int32_t id, int32_t count);
    // The stack of the unique id takes the count (removed for 0); a new slot-1 stack when none is
    // (refused for unique id or count 0); logged and the unique id marked. Null when refused.
    ServerDataEntry* SetCountByUid(int64_t uniqueId, int32_t id, int32_t count);
    ServerDataEntry* SetCountByKey(int64_t uniqueId, cv::Str nameKey, int32_t count);
    bool Remove(ServerDataEntry* stack);
    ServerDataEntry* FindEntry(int64_t uniqueId);
    // The same lookup under the second name some screens call.
    ServerDataEntry* FindEntryB(int64_t uniqueId) { return FindEntry(uniqueId); }
    ServerDataEntry* FindStack(int32_t id, int32_t count);
    bool CanConsume(int32_t id, int32_t count);
    ServerDataEntry* FindConsumable(int32_t id, int32_t count);
    bool Consume(int32_t id, int32_t count);
    bool ConsumeFrom(ServerDataEntry* stack, int32_t count);
    bool ChangeSlot(ServerDataEntry* stack, int32_t slotCode);
    // As the item inventory's, with 2 first.
    bool SendSlotChange(ServerDataEntry* stack, int32_t slotCode, RequestListener* success, RequestListener* error);
    static MaterialRecord* FindMaterialRowByKey(cv::Str nameKey);
    static int32_t GetMaterialIdByKey(cv::Str nameKey);
    static cv::List<MaterialPoolRecord*>* FindPoolRows(cv::Str poolKey);
    static bool HasPool(cv::Str poolKey) { return FindPoolRows(poolKey)->get_Count() > 0; }
    static int32_t PickFromPool(cv::Str poolKey);
    ServerDataEntry* FindById(int32_t id);
    int32_t GetCountById(int32_t id);
    ServerDataEntry* FindByKey(cv::Str nameKey);
    int32_t GetValueByKey(cv::Str nameKey);
    int32_t GetCountByUid(int64_t uniqueId);
    int32_t GetCountByUidB(int64_t uniqueId) { return GetCountByUid(uniqueId); }
    cv::List<ServerDataEntry*>* FindAllByCategory(cv::Str categoryKey);
    // Above 0 when a stack of the category is held.
    int32_t CountInCategory(cv::Str categoryKey) { return FindAllByCategory(categoryKey)->get_Count(); }
    int32_t GetSpecialCount() { return GetValueByKey(SpecialKey()); }
    // One of the special material used: the count left, or the removal's result (1) at 0; 0 when
    // none is held.
    int32_t ConsumeSpecialOne();
    cv::List<ServerDataEntry*>* get_Entries() const { return stacks; }
    // Same category by id; else the higher rank first; equal ranks by id.
    static int32_t Compare(ServerDataEntry* a, ServerDataEntry* b);
    // material_cat_01 100, material_cat_04 0, material_cat_07 99; every other key, and none, 10.
    static int32_t CategoryRank(MaterialRecord* row);
    void SortEntries();
    // Combines times x the recipe's input count of the first stack of the input key in the slot
    // (action 72 with the stack's unique id and the times); the callback once on success.
    bool Combine(int32_t slotCode, cv::Str inputKey, int32_t times, cv::Delegate<void()>* callback);

    // The reward path's counts per box, as the item inventory's.
    static int32_t FindIdByKey(cv::Str nameKey);
    static bool HasId(int32_t id);
    bool CanChange(int32_t box, int32_t id, int32_t amount);
    void GrantById(cv::Str entryKey, int32_t id, int32_t count);
    void GrantByKey(cv::Str entryKey, cv::Str nameKey, int32_t count);
    // As the item inventory's, every stack of the id counting whatever its slot code (the
    // material stacks are not split by slot).
    int32_t GetCount(int32_t box, int32_t id);
    static cv::List<int32_t>* GetBundle(cv::Str bundleKey);
    static bool IsValidBundle(cv::Str bundleKey);
    void Clear()
    {
        owned->Clear();
        ClearLists();
    }
    CV_CLASS(MaterialInventory, GenericRegistry<MaterialInventory>,
             CV_NONSERIALIZED(loaded, stacks, receivedLog, byUniqueId, owned));
};
}  // namespace Game
