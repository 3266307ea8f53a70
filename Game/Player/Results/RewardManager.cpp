/*
 * Checks whether a reward may be applied and writes it into the player's local stores. A reward is
 * a kind code with a key, an amount and texts, and the kind decides how each of them is read.
 * CanApply tests capacity, then the key, then the balance; Grant does the writing and trusts its
 * caller to have asked first. GrantChecked stops at a refusal, while GrantFromServer logs it and
 * grants all the same. For the balance kinds the store takes the number in `value`, while `amount`
 * drives the checks, the result and the notice shown.
 */
#include "Game/Player/Results/RewardManager.h"

#include "Game/Player/Links/BattleLink.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Stores/CharacterPresetStore.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/Player/Profile/ProfileRecords.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Stores/CountedEntryStore.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Player/Links/GameUi.h"
#include "Game/Data/UiNameCode.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
MasterDataRegistry* RewardTables() { return MasterDataRegistry::get_Instance(); }

cv::Str RewardKeyText(System::Object* key) { return key == nullptr ? cv::Str() : CommonUtil::ToText(key); }

// The server's numbers arrive as texts or boxed values; one that does not convert is logged and
// taken as no value (the caller refuses the reward).
bool ToIntChecked(System::Object* value, const char* what, int32_t& out)
{
    try
    {
        out = CommonUtil::ToInt(value);
        return true;
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Reward {0} \"{1}\" is not a number: {2}"), cv::Str(what),
                                  RewardKeyText(value), e->get_Message()));
        // The zero matters to a caller that ignores the result, as BuildTriples does: it goes on
        // with id 0 and not with a leftover value.
        out = 0;
        return false;
    }
}

// The word passed along only labels the log line, so that a bad key can be told from a bad value.
bool KeyInt(System::Object* key, int32_t& out) { return ToIntChecked(key, "key", out); }
bool ValueInt(cv::Str value, int32_t& out) { return ToIntChecked(value.Get(), "value", out); }

// Unit keys and equipment uids are 64-bit, so target keys must not go through the 32-bit
// conversion above.
bool ToLongChecked(cv::Str text, int64_t& out)
{
    try
    {
        out = CommonUtil::ToLong(text.Get());
        return true;
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Reward target key \"{0}\" is not a number: {1}"), text, e->get_Message()));
        out = 0;
        return false;
    }
}

// The id a key names: resolved from the name key (kinds 20, 30, 40) or converted (21, 31, 41).
int32_t ResolvedId(int32_t kind, System::Object* key)
{
    // Stays 0 when the key does not convert. Validate reads a result of 0 as an unknown key, so no
    // real row may use that id.
    int32_t id = 0;
    switch (kind)
    {
    case 20: return ItemInventory::FindIdByKey(RewardKeyText(key));
    case 30: return UserStorage::get_Instance()->GetEquipmentIdByName(RewardKeyText(key));
    case 40: return MaterialInventory::FindIdByKey(RewardKeyText(key));
    case 21:
    case 31:
    case 41: return KeyInt(key, id) ? id : 0;
    default: return 0;
    }
}

// The kinds for which Grant reports `amount` as its count. Units and equipment are left out
// because their helpers return a count of their own.
bool IsValueKind(int32_t kind)
{
    return (kind >= 1 && kind <= 7) || kind == 20 || kind == 21 || kind == 40 || kind == 41;
}

// A pool passes only if it has at least one row and every row's character exists; a single row
// with an unknown character refuses the whole pool.
bool IsValidUnitPool(cv::Str poolKey)
{
    cv::List<CharacterLinkRecord*>* rows = UnitRosterManager::GetPoolRows(poolKey);
    if (rows == nullptr || rows->get_Count() == 0)
        return false;
    CharacterTable* characters = RewardTables()->get_CharacterTable();
    for (CharacterLinkRecord* row : *rows)
        if (characters->Get(row->characterId) == nullptr)
            return false;
    return true;
}
}  // namespace

// Copies the first triple that the name and key produce. A name that maps to kind 0 produces none,
// and the fields then come from a default-constructed triple. BuildTriples must keep using the
// constructor that takes numbers, as this one would call itself again.
RewardTriple::RewardTriple(cv::Str kindName, System::Object* key, int32_t amount_)
{
    RewardTriple* first = RewardManager::FirstTriple(kindName, key, amount_);
    kind = first->kind;
    id = first->id;
    amount = first->amount;
}

// --- Checks -------------------------------------------------------------------------------------

int32_t RewardManager::StorageBoxOf(int32_t kind)
{
    // The whole chain of tests is the condition: items, materials and equipment use box 1, all
    // other kinds box 0.
    return UiNameCode::IsItemCode(kind) || UiNameCode::IsMaterialCode(kind) || UiNameCode::IsEquipmentCode(kind) ? 1 : 0;
}

// Only units, items and equipment can be refused here; materials and the remaining kinds pass. A
// refusal for units or items opens a message box at once, so this is more than a plain query,
// while equipment is refused without one.
bool RewardManager::CheckCapacity(int32_t kind, int32_t box)
{
    if (kind >= 1 && kind <= 7)
        return true;
    if (UiNameCode::IsCharacterCode(kind))
    {
        UnitRosterManager* roster = UnitRosterManager::get_Instance();
        // One free place is enough: with a capacity of 100, a count of 99 passes and 100 is
        // refused. The size of the grant is not looked at.
        if (roster->GetMainCount() < UnitRosterManager::GetCapacity())
            return true;
        ShowMessageBoxKey(UnitBoxFullKey());
        return false;
    }
    if (UiNameCode::IsItemCode(kind))
    {
        if (!ItemInventory::get_Instance()->IsFull(box))
            return true;
        ShowMessageBoxKey(RewardRefusedKey());
        return false;
    }
    if (!UiNameCode::IsEquipmentCode(kind))
        return true;
    return !UserStorage::get_Instance()->IsFull(box);
}

// Tells whether the key names something that exists, without looking at amounts or at what the
// player owns. Kinds not listed are refused, so a new kind needs a case here before CanApply lets
// it through.
bool RewardManager::Validate(int32_t kind, System::Object* key)
{
    int32_t id = 0;
    switch (kind)
    {
    // These kinds pass with any key, so a character id is not checked at this point.
    case 1: case 2: case 3: case 4: case 5: case 6: case 7:
    case 11: case 12: case 13: case 14: case 15:
    case 101: case 102: case 103: case 104: return true;
    case 9: return CharacterPresetStore::PresetCodeExists(RewardKeyText(key));
    // The conversion comes first in this and the other id cases, so the table is asked only for an
    // id that was really read.
    case 10: return KeyInt(key, id) && RewardTables()->get_CharacterPresetTable()->Get(id) != nullptr;
    case 20:
    case 40:
    case 30: return ResolvedId(kind, key) != 0;
    case 21: return KeyInt(key, id) && RewardTables()->get_ItemTable()->Get(id) != nullptr;
    case 31: return KeyInt(key, id) && RewardTables()->get_EquipmentTable()->Get(id) != nullptr;
    case 41: return KeyInt(key, id) && RewardTables()->get_MaterialTable()->Get(id) != nullptr;
    // Pools and bundles can be checked here, but Grant has no case for them and returns 0.
    case 51:
    case 55: return IsValidUnitPool(RewardKeyText(key));
    case 52: return ItemInventory::IsValidBundle(RewardKeyText(key));
    case 53: return RewardTables()->get_EquipmentDropPoolTable()->IsValidPool(RewardKeyText(key));
    case 54: return MaterialInventory::IsValidBundle(RewardKeyText(key));
    default: return false;  // 8, 0 and every code outside the table
    }
}

bool RewardManager::ValidateByName(cv::Str kindName, System::Object* key)
{
    return Validate(UiNameCode::FromName(kindName), key);
}

// Tests whether the balance can take the change; a negative amount is a payment. Kinds without a
// case have no balance to test and pass.
bool RewardManager::PreCheck(int32_t kind, System::Object* key, int32_t amount, int32_t box)
{
    UserProfile* profile = UserProfile::get_Instance();
    switch (kind)
    {
    case 1:
    case 3: return profile->CanChangeCurrencyA(amount);
    case 2: return profile->CanChangeCurrencyB(amount);
    // Widened to 64 bits before adding, since two large int32 values could overflow. A stamina of
    // 30 with an amount of -40 gives -10 and is refused.
    case 4: return int64_t{profile->GetStamina()} + amount >= 0;
    case 6: return PlayerStateManager::get_Instance()->CanChangePoints(amount);
    case 7: return PlayerStateManager::get_Instance()->CanChangeCharges(amount);
    case 20:
    case 21: return ItemInventory::get_Instance()->CanChange(box, ResolvedId(kind, key), amount);
    case 40:
    case 41: return MaterialInventory::get_Instance()->CanChange(box, ResolvedId(kind, key), amount);
    default: return true;
    }
}

// Capacity counts only when something is added, so a payment or removal goes through with a full
// box. Validate must come before PreCheck, which resolves the key again and would otherwise ask
// the inventories about id 0.
bool RewardManager::CanApply(int32_t kind, System::Object* key, int32_t amount, int32_t box)
{
    if (amount > 0 && !CheckCapacity(kind, box))
        return false;
    if (!Validate(kind, key))
        return false;
    return PreCheck(kind, key, amount, box);
}

// --- Grants -------------------------------------------------------------------------------------

void RewardManager::ShowGrant(int32_t kind, System::Object* key, int32_t count)
{
    // The first grant in this mode opens the popup and switches the mode, so the grants after it
    // show notices. In any other mode nothing is shown.
    if (notifyMode == kNotifyPopupThenNotices)
    {
        GameUi::ShowRewardPopup(kind, key, count);
        notifyMode = kNotifyNotice;
    }
    else if (notifyMode == kNotifyNotice)
    {
        GameUi::ShowRewardNotice(kind, key, count);
    }
}

// Returns 1 for a new unit and 0 for a removal or a failure; newUnitKey is written only on
// success. A removal finds its unit by targetKey and ignores `key`. One call creates one unit,
// however large the amount.
int32_t RewardManager::GrantUnit(int32_t kind, System::Object* key, int32_t amount, cv::Str targetKey, cv::Str value,
                                 int64_t& newUnitKey)
{
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    if (amount < 1)
    {
        // A removal: the roster drops the unit from its parties as well.
        int64_t unitKey = 0;
        if (ToLongChecked(targetKey, unitKey))
            roster->RemoveUnitByKey(unitKey, true);
        return 0;
    }
    int32_t characterId = 0;
    if (!KeyInt(key, characterId))
        return 0;
    // The kind also carries the grade: kind 14 passes 4.
    CharacterUnitModel* unit = roster->CreateObtainedUnit(value, characterId, 0, kind - 10, true);
    if (unit == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The unit of character {0} was not added to the roster."), characterId));
        return 0;
    }
    newUnitKey = unit->GetUnitKey();
    return 1;
}

// Returns 1 for a new piece, -1 for a removed one and 0 when nothing changed. A removal goes by
// the uid in targetKey, a grant by the equipment id and the entry in `value`.
int32_t RewardManager::GrantEquipment(int32_t kind, System::Object* key, int32_t amount, cv::Str targetKey,
                                      cv::Str value)
{
    UserStorage* storage = UserStorage::get_Instance();
    if (amount < 1)
    {
        int64_t uid = 0;
        return ToLongChecked(targetKey, uid) && storage->RemoveFromKind(1, uid, true) ? -1 : 0;
    }
    const int32_t equipmentId = ResolvedId(kind, key);
    int64_t uid = 0;
    try
    {
        // An entry that cannot be read throws and is logged as a failed grant. A uid of 0 also
        // means that no piece was made.
        uid = storage->CreateFromJson(value, 1, equipmentId, 0, true, false);
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The equipment entry of the reward was not read: {0}"), e->get_Message()));
        return 0;
    }
    return uid != 0 ? 1 : 0;
}

// Kind 10 has the preset id in its key; for kind 9 the id comes from `value`. An empty targetKey
// leaves the serial at 0, but one that is present and not a number stops the grant before the
// store is touched.
void RewardManager::GrantPreset(int32_t kind, System::Object* key, cv::Str targetKey, cv::Str value)
{
    int64_t serial = 0;
    if (!cv::Str::IsNullOrEmpty(targetKey) && !ToLongChecked(targetKey, serial))
        return;
    int32_t presetId = 0;
    if (kind == 10)
    {
        if (!KeyInt(key, presetId))
            return;
    }
    else if (!ValueInt(value, presetId))
    {
        return;
    }
    // The preset is stored before the lookups below, so a missing row, character or unit costs
    // only the popup.
    CharacterPresetStore::get_Instance()->AddOwnedPreset(cv::BoxValue<int32_t>(presetId), serial);
    // The unit of the preset's character gets its popup, in place of the preset list.
    CharacterPresetRecord* row = RewardTables()->get_CharacterPresetTable()->Get(presetId);
    if (row == nullptr)
        return;
    CharacterRecord* character = nullptr;
    // The preset row names its character by name key, while the roster is searched by id, so this
    // walk turns one into the other.
    for (CharacterRecord* candidate : *RewardTables()->get_CharacterTable()->GetAll())
        if (candidate->nameKey == row->characterKey)
        {
            character = candidate;
            break;
        }
    if (character == nullptr)
        return;
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->FindByCharacterId(character->id);
    if (unit == nullptr)
        return;
    GameUi::RefreshPopup(kPresetListPopup);
    GameUi::ClosePopup(kPresetListPopup);
    GameUi::ShowUnitPopup(kUnitPopup, unit->GetUnitKey());
}

// Reads a JSON list of unit updates and applies each to its unit. Empty or unreadable text changes
// nothing; a null entry or a unit that the roster lacks is skipped and the rest still apply.
void RewardManager::GrantUnitUpdates(cv::Str value, UnitUpdated* onUpdated)
{
    if (cv::Str::IsNullOrEmpty(value))
        return;
    cv::List<UnitProgressUpdate*>* updates = nullptr;
    try
    {
        updates = JsonUtil::Deserialize<cv::List<UnitProgressUpdate*>>(value);
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The unit updates of the reward were not read: {0}"), e->get_Message()));
        return;
    }
    if (updates == nullptr)
        return;
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    for (UnitProgressUpdate* update : *updates)
        if (update != nullptr)
            if (CharacterUnitModel* unit = roster->TryGet(update->unitKey))
            {
                // Read before SetProgress overwrites them, so that the callback gets the old level
                // and progress along with the updated unit.
                const int32_t oldLevel = unit->get_UnitData()->level;
                const float oldProgress = unit->GetLevelProgress();
                unit->SetProgress(update->level, update->experience, update->skillPoints, update->growthPoints);
                if (onUpdated != nullptr)
                    onUpdated->Invoke(unit, oldLevel, oldProgress);
            }
}

// Applies the reward without checking it. The result is `amount` for the balance kinds, 1 for a
// new unit or piece, and -1 for a removed piece. A 0 does not prove that nothing happened:
// presets, unit removals and kinds 101 to 104 return 0 after doing their work.
int32_t RewardManager::Grant(int32_t kind, System::Object* key, int32_t amount, cv::Str targetKey, cv::Str value,
                             cv::Str extra)
{
    (void)extra;
    // Set before anything is read, so it stays true even when the value turns out to be unusable.
    granted = true;
    int32_t number = 0;
    int32_t id = 0;
    int64_t newUnitKey = 0;
    int32_t count = 0;
    switch (kind)
    {
    case 1:
    case 3:
        if (!ValueInt(value, number))
            return 0;
        // The server's number replaces the balance and is not added to it. With amount 50 and
        // value "1250" the balance becomes 1250 and the notice shows 50.
        UserProfile::get_Instance()->SetCurrencyA(number);
        break;
    case 2:
        if (!ValueInt(value, number))
            return 0;
        UserProfile::get_Instance()->SetCurrencyB(number);
        break;
    case 4:
    {
        StaminaStatusRecord* status = nullptr;
        try
        {
            // For stamina `value` is a JSON status record and not a number, so it has its own
            // reader and its own failure path.
            status = JsonUtil::Deserialize<StaminaStatusRecord>(value);
        }
        catch (System::Exception* e)
        {
            GameLog::Error(cv::Format(CV_LIT(u"The stamina of the reward was not read: {0}"), e->get_Message()));
            return 0;
        }
        UserProfile::get_Instance()->ApplyStaminaFromServer(status, true);
        break;
    }
    case 5:
        if (!KeyInt(key, id) || !ValueInt(value, number))
            return 0;
        CountedEntryStore::get_Instance()->Add(id, number);
        break;
    case 6:
        if (!ValueInt(value, number))
            return 0;
        PlayerStateManager::get_Instance()->SetPoints(number);
        break;
    case 7:
        if (!ValueInt(value, number))
            return 0;
        PlayerStateManager::get_Instance()->SetCharges(number);
        break;
    case 9:
    // Presets open their own popup, so they return here without reaching ShowGrant.
    case 10: GrantPreset(kind, key, targetKey, value); return 0;
    case 11: case 12: case 13: case 14: case 15:
        count = GrantUnit(kind, key, amount, targetKey, value, newUnitKey);
        // Covers a failed grant and a removal alike; neither shows a notice.
        if (count == 0)
            return 0;
        break;
    case 20:
        if (!ValueInt(value, number))
            return 0;
        ItemInventory::get_Instance()->GrantByKey(targetKey, RewardKeyText(key), number);
        break;
    case 21:
        if (!KeyInt(key, id) || !ValueInt(value, number))
            return 0;
        ItemInventory::get_Instance()->GrantById(targetKey, id, number);
        break;
    case 30:
    case 31:
        count = GrantEquipment(kind, key, amount, targetKey, value);
        // Passes on -1 for a removal and 0 for a failure without showing a notice.
        if (count <= 0)
            return count;
        break;
    case 40:
    case 41:
    {
        if (!ValueInt(value, number))
            return 0;
        MaterialInventory* materials = MaterialInventory::get_Instance();
        if (kind == 40)
        {
            materials->GrantByKey(targetKey, RewardKeyText(key), number);
        }
        else
        {
            if (!KeyInt(key, id))
                return 0;
            materials->GrantById(targetKey, id, number);
        }
        // Only one particular material has a display to refresh. It is known by its name key under
        // kind 40 and by its id as text under kind 41, hence the two constants.
        if (RewardKeyText(key) == (kind == 40 ? MaterialKeyRefreshA() : MaterialKeyRefreshB()))
            GameUi::RefreshMaterialDisplay();
        break;
    }
    // This kind and the next work from `amount` and never read `value`.
    case 101: BattleLink::RestorePercentA(amount); return 0;
    case 102: BattleLink::RestorePercentB(amount); return 0;
    case 103: GrantUnitUpdates(value); return 0;
    case 104:
        if (!ValueInt(value, number))
            return 0;
        DataRecordSet::get_Instance()->SetFirstValue(number);
        GameUi::StartRefreshRoutine(1);
        return 0;
    default: return 0;  // 8, the bundles and every code outside the table grant nothing by themselves
    }
    if (IsValueKind(kind))
    {
        count = amount;
        // The store already holds the new number by now. A payment of -20 returns -20 and skips
        // the notice.
        if (amount <= 0)
            return amount;
    }
    // Reached only with a positive count, so payments, removals and failures never show as
    // rewards.
    ShowGrant(kind, key, count);
    return count;
}

// The path for rewards that may still be turned down: after a refusal no store is changed and the
// player gets a message. Kind 0 stands for no reward and ends without one.
int32_t RewardManager::GrantChecked(int32_t kind, System::Object* key, int32_t amount, cv::Str targetKey, cv::Str value,
                                    cv::Str extra)
{
    if (kind == 0)
        return 0;
    if (CanApply(kind, key, amount, StorageBoxOf(kind)))
        return Grant(kind, key, amount, targetKey, value, extra);
    ShowMessageBoxKey(RewardRefusedKey());
    return 0;
}

int32_t RewardManager::GrantByName(cv::Str kindName, System::Object* key, int32_t amount, cv::Str targetKey,
                                   cv::Str value)
{
    return GrantChecked(UiNameCode::FromName(kindName), key, amount, targetKey, value, cv::EmptyString());
}

// The record's general fields have fixed roles here: int1 is the kind, int2 the amount, text1 the
// key, text2 the target key and text3 the value. GrantFromServer reads them in the same way.
int32_t RewardManager::GrantFromRecord(UserValueEntry* entry)
{
    if (entry == nullptr)
        cv::ThrowNullReference();
    return GrantChecked(entry->int1, entry->text1.Get(), entry->int2, entry->text2, entry->text3, cv::EmptyString());
}

int32_t RewardManager::GrantFromServer(UserValueEntry* entry, cv::Str extra)
{
    if (entry == nullptr)
        cv::ThrowNullReference();
    const int32_t kind = entry->int1;
    System::Object* key = entry->text1.Get();
    if (kind == 0)
        return 0;
    if (extra.IsNull())
        extra = cv::EmptyString();
    // Both outcomes lead to Grant with the same arguments; the check decides only whether an error
    // is logged.
    if (CanApply(kind, key, entry->int2, StorageBoxOf(kind)))
        return Grant(kind, key, entry->int2, entry->text2, entry->text3, extra);
    // The server has applied the reward already: the local store takes the server's state even so.
    GameLog::Error(cv::Format(CV_LIT(u"The server granted kind {0} key \"{1}\" amount {2}, which the local check "
                                     u"refuses; the server's state is applied."),
                              kind, RewardKeyText(key), entry->int2));
    return Grant(kind, key, entry->int2, entry->text2, entry->text3, extra);
}

// Returns a list with one triple, or an empty one when the name maps to kind 0; never null.
cv::List<RewardTriple*>* RewardManager::BuildTriples(cv::Str kindName, System::Object* key, int32_t amount)
{
    auto* triples = cv::New<cv::List<RewardTriple*>>();
    const int32_t kind = UiNameCode::FromName(kindName);
    if (kind == 0)
        return triples;
    int32_t id = 0;
    // The result is ignored, so a key that is not a number is logged and the triple is still added
    // with id 0.
    KeyInt(key, id);
    triples->Add(cv::New<RewardTriple>(kind, id, amount));
    return triples;
}

// Never returns null: an empty list gives a default-constructed triple, so the constructor above
// can read its fields untested.
RewardTriple* RewardManager::FirstTriple(cv::Str kindName, System::Object* key, int32_t amount)
{
    cv::List<RewardTriple*>* triples = BuildTriples(kindName, key, amount);
    return triples->get_Count() > 0 ? (*triples)[0] : cv::New<RewardTriple>();
}
}  // namespace Game
