/*
 * Keeps track of the presets the player owns and those in use, and derives bonuses and model names
 * from them. SetOwnedPresets loads the whole owned list and rebuilds the in-use rows and bonuses;
 * AddOwnedPreset adds a single grant. Being in use is held twice, as a row in inUsePresets and as
 * the inUse flag of the owned record, so UsePreset and StopUsingPresets change both and then send
 * the change. Most in-use queries go from a character key to its row with InUseRowFor, and several
 * go on to the owned record with FindOwned.
 */
#include "Game/Player/Stores/CharacterPresetStore.h"

#include <string_view>

#include "Game/Common/GameLog.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
namespace
{
CharacterPresetTable* Presets() { return MasterDataRegistry::get_Instance()->get_CharacterPresetTable(); }
cv::Str BonusType() { return RowText(&MasterTexts::kScopeGlobal); }
// A null text contains nothing. The search runs on a view of the characters, without copying them.
bool Contains(cv::Str text, std::u16string_view part)
{
    return !text.IsNull() && std::u16string_view(text.Chars(), text.Length()).find(part) != std::u16string_view::npos;
}
}  // namespace

CharacterPresetStore::CharacterPresetStore()
    : inUsePresets(cv::New<cv::List<CharacterPresetRecord*>>()),
      bonusByCategory(cv::New<cv::Dictionary<int32_t, cv::List<PresetBonus*>*>>())
{
}

// --- loading and bonuses ------------------------------------------------------------------------

void CharacterPresetStore::SetOwnedPresets(cv::List<OwnedPresetRecord*>* records)
{
    // The pointer is kept, not a copy of the list, so UsePreset and StopUsingPresets write their
    // flags into these same records. Null is accepted and means that nothing is owned.
    ownedPresets = records;
    bonusByCategory->Clear();
    // Rebuilt whole: a list delivered again must not repeat the rows already in use.
    inUsePresets->Clear();
    if (records != nullptr)
        for (OwnedPresetRecord* record : *records)
        {
            // A record skipped here still stays in ownedPresets, which is why FindOwned tests each
            // element for null.
            CharacterPresetRecord* row = record == nullptr ? nullptr : Presets()->Get(record->presetId);
            if (row == nullptr)
            {
                GameLog::Error(record == nullptr ? cv::Str(CV_LIT(u"An owned preset record is null and was skipped."))
                                                 : cv::Format(CV_LIT(u"Owned preset {0} names no preset row and was skipped."),
                                                              record->presetId));
                continue;
            }
            // The bonus comes from owning the preset, so the inUse flag plays no part here.
            if (row->scope == BonusType())
                AddPresetBonus(row->id, row->scope, row->bonusKind, row->bonusAmount);
            // Two records can name the same preset. The IndexOf test keeps its row in the list
            // once, so that a single Remove takes it out.
            if (record->inUse == 1 && inUsePresets->IndexOf(row) < 0)
                inUsePresets->Add(row);
        }
    // Stands after the rebuild and outside the null test, so it runs for each delivery, an empty
    // one included.
    UserProfile::get_Instance()->UpdateStaminaRecovery(true);
}

void CharacterPresetStore::AddOwnedPreset(System::Object* value, int64_t serial)
{
    const int32_t id = ValueConvert::ToInt(value);
    CharacterPresetRecord* row = Presets()->Find([&](CharacterPresetRecord* r) { return r->id == id; });
    if (row == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The granted preset {0} names no preset row and was not added."), id));
        return;
    }
    // The list can be null here, for instance after SetOwnedPresets was given null.
    if (ownedPresets == nullptr)
        ownedPresets = cv::New<cv::List<OwnedPresetRecord*>>();
    // A grant adds ownership and its bonus but puts no row into inUsePresets; that takes
    // UsePreset.
    ownedPresets->Add(cv::New<OwnedPresetRecord>(serial, id, 1, 0));
    AddPresetBonus(row->id, row->scope, row->bonusKind, row->bonusAmount);
}

void CharacterPresetStore::AddPresetBonus(int32_t presetId, cv::Str type, cv::Str target, int32_t amount)
{
    auto* bonus = cv::New<PresetBonus>(presetId, target, static_cast<float>(amount));
    const int32_t category = CategoryOf(target);
    // Scopes other than BonusType are dropped here. AddOwnedPreset relies on this, as it passes
    // each row's scope on unchecked.
    if (type.IsNull() || type != BonusType())
        return;
    cv::List<PresetBonus*>* list = nullptr;
    // The list of a category is created with its first bonus. Bonuses are appended without a
    // duplicate check, so SetOwnedPresets has to empty the dictionary before it adds them again.
    if (!bonusByCategory->TryGetValue(category, list))
    {
        list = cv::New<cv::List<PresetBonus*>>();
        bonusByCategory->Add(category, list);
    }
    list->Add(bonus);
}

// Just the skin bonus kind gives 0; any other target, null included, gives 1.
int32_t CharacterPresetStore::CategoryOf(cv::Str target)
{
    return !target.IsNull() && target == RowText(&MasterTexts::kSkinBonusKind) ? 0 : 1;
}

// Two bonuses of 5 and 10 in category 0 give 15. Before any such bonus is added there is no list,
// and the sum is 0.
float CharacterPresetStore::SumCategoryZeroBonus() const
{
    cv::List<PresetBonus*>* list = nullptr;
    float sum = 0;
    if (bonusByCategory->TryGetValue(0, list))
        for (PresetBonus* bonus : *list)
            sum += bonus->amount;
    return sum;
}

// --- queries ----------------------------------------------------------------------------------------

CharacterPresetRecord* CharacterPresetStore::InUseRowFor(cv::Str key) const
{
    // Rows stand in the order they were added, so if several share the key, the earliest added is
    // returned.
    for (CharacterPresetRecord* row : *inUsePresets)
        if (row->characterKey == key)
            return row;
    return nullptr;
}

OwnedPresetRecord* CharacterPresetStore::FindOwned(int32_t presetId) const
{
    if (ownedPresets != nullptr)
        for (OwnedPresetRecord* record : *ownedPresets)
            if (record != nullptr && record->presetId == presetId)
                return record;
    return nullptr;
}

bool CharacterPresetStore::HasInUsePresetFor(cv::Str key) const { return InUseRowFor(key) != nullptr; }

bool CharacterPresetStore::IsCharacterPresetInUse(int32_t characterId) const
{
    // Presets refer to characters by key text, so the id is first turned into the character's
    // nameKey.
    CharacterRecord* character = MasterDataRegistry::get_Instance()->get_CharacterTable()->Get(characterId);
    return character != nullptr && HasInUsePresetFor(character->nameKey);
}

bool CharacterPresetStore::IsPresetInUse(int32_t presetId) const
{
    for (CharacterPresetRecord* row : *inUsePresets)
        if (row->id == presetId)
            return true;
    return false;
}

// Owned records are searched by preset id, so the code is first resolved to a row of the preset
// table.
bool CharacterPresetStore::IsOwnedByCode(cv::Str code) const
{
    CharacterPresetRecord* row = Presets()->Find([&](CharacterPresetRecord* r) { return r->skinKey == code; });
    return row != nullptr && FindOwned(row->id) != nullptr;
}

bool CharacterPresetStore::IsOwnedByKey(cv::Str key) const
{
    CharacterPresetRecord* row = Presets()->Find([&](CharacterPresetRecord* r) { return r->characterKey == key; });
    return row != nullptr && FindOwned(row->id) != nullptr;
}

bool CharacterPresetStore::PresetCodeExists(cv::Str code)
{
    return Presets()->Find([&](CharacterPresetRecord* r) { return r->skinKey == code; }) != nullptr;
}

cv::Str CharacterPresetStore::GetInUseDisplayName(cv::Str key) const
{
    CharacterPresetRecord* row = InUseRowFor(key);
    OwnedPresetRecord* owned = row == nullptr ? nullptr : FindOwned(row->id);
    // The row in inUsePresets is not enough: the owned record must also exist and carry a non-zero
    // flag.
    return owned != nullptr && owned->inUse != 0 ? row->assetKey : cv::Str(cv::EmptyString());
}

cv::Str CharacterPresetStore::GetInUseNameKey(cv::Str key) const
{
    CharacterPresetRecord* row = InUseRowFor(key);
    OwnedPresetRecord* owned = row == nullptr ? nullptr : FindOwned(row->id);
    if (owned == nullptr || owned->inUse == 0)
        return cv::EmptyString();
    // Preset 12 gives "12" followed by the suffix.
    return cv::Concat({cv::DecimalText(row->id), CV_LIT(CharacterUnitModel::nameKeySuffix)});
}

// Reads the in-use row alone and, unlike the two name queries above, does not consult the owned
// record.
int32_t CharacterPresetStore::GetInUseValueA(cv::Str key) const
{
    CharacterPresetRecord* row = InUseRowFor(key);
    return row != nullptr ? row->category : 0;
}

int32_t CharacterPresetStore::GetInUseValueB(cv::Str key) const
{
    CharacterPresetRecord* row = InUseRowFor(key);
    return row != nullptr ? row->variant : 0;
}

namespace
{
cv::Str BaseModelName(CharacterUnitModel* unit, int32_t slot)
{
    // The slot is tested against the fixed count and against the array's real length, since the
    // array may be shorter.
    if (unit == nullptr || unit->skills == nullptr || slot < 0 || slot >= CharacterUnitModel::kSlotCount ||
        slot >= unit->skills->Length())
        return cv::EmptyString();
    SkillRecord* skill = (*unit->skills)[slot];
    return skill == nullptr || skill->assetName.IsNull() ? cv::Str(cv::EmptyString()) : skill->assetName;
}
}  // namespace

// Adds the preset's skillValue to the skill's model name: base "sword" and value 3 give "sword",
// the separator, then "3". The base comes back unchanged when it holds the fixed-model marker,
// when the unit has no data, or when no owned preset is in use for the character.
cv::Str CharacterPresetStore::GetModelName(CharacterUnitModel* unit, int32_t slot) const
{
    const cv::Str base = BaseModelName(unit, slot);
    if (cv::Str::IsNullOrEmpty(base) || Contains(base, kFixedModelMarker) || unit->get_UnitData() == nullptr)
        return base;
    CharacterRecord* character =
        MasterDataRegistry::get_Instance()->get_CharacterTable()->Get(unit->get_UnitData()->characterId);
    CharacterPresetRecord* row = character == nullptr ? nullptr : InUseRowFor(character->nameKey);
    OwnedPresetRecord* owned = row == nullptr ? nullptr : FindOwned(row->id);
    if (owned == nullptr || owned->inUse == 0)
        return base;
    return cv::Concat({base, CV_LIT(kModelSeparator), cv::DecimalText(row->skillValue)});
}

VexraEngine::GameObject* CharacterPresetStore::FindPresetModelObject(CharacterUnitModel* unit, int32_t slot) const
{
    cv::Str name = GetModelName(unit, slot);
    if (cv::Str::IsNullOrEmpty(name))
        return nullptr;
    VexraEngine::GameObject* found = VexraEngine::GameObject::Find(cv::Concat({CV_LIT(kModelPathPrefix), name}));
    // With no object under the preset's name, the plain model is looked up instead. Reassigning
    // name matters, because the object found is renamed to it below.
    if (found == nullptr)
    {
        name = BaseModelName(unit, slot);
        found = VexraEngine::GameObject::Find(cv::Concat({CV_LIT(kModelPathPrefix), name}));
    }
    if (found != nullptr)
        found->set_name(name);
    return found;
}

// --- use and stop using -----------------------------------------------------------------------------

bool CharacterPresetStore::UsePreset(int64_t unitKey, cv::Str key, int32_t presetId)
{
    // Key and id must both match, so a preset of another character is refused.
    CharacterPresetRecord* row =
        Presets()->Find([&](CharacterPresetRecord* r) { return r->characterKey == key && r->id == presetId; });
    OwnedPresetRecord* owned = row == nullptr ? nullptr : FindOwned(row->id);
    if (owned == nullptr)
        return false;
    // Already in use counts as success, and no second request is sent.
    if (inUsePresets->IndexOf(row) >= 0)
        return true;
    // The flag and the row change at once, without waiting for an answer. The result of sending is
    // not looked at, so true means that the local state was changed.
    owned->inUse = 1;
    inUsePresets->Add(row);
    SendPresetUse(unitKey, owned->serial, 1);
    return true;
}

bool CharacterPresetStore::StopUsingPresets(int64_t unitKey, cv::Str key)
{
    // Rows of the character the player does not own are passed over: a character with several
    // presets of which only a later one is owned must still be able to stop using it.
    bool any = false;
    for (CharacterPresetRecord* row : *Presets()->FindAll([&](CharacterPresetRecord* r) { return r->characterKey == key; }))
    {
        OwnedPresetRecord* owned = FindOwned(row->id);
        if (owned == nullptr)
            continue;
        any = true;
        // Done for each owned row of the character, whether it was in use or not, and each sends
        // its own request. Removing a row that is not in the list has no effect.
        owned->inUse = 0;
        inUsePresets->Remove(row);
        SendPresetUse(unitKey, owned->serial, 0);
    }
    return any;
}

// The two keys and the flag go out as decimal text; flag 1 starts the use of the preset with this
// serial, flag 0 ends it.
bool CharacterPresetStore::SendPresetUse(int64_t unitKey, int64_t serial, int32_t flag)
{
    return ServerResultHandlers::SendShared(kUseRequest, cv::BoxValue<int32_t>(kUseRequestKind), cv::DecimalText(unitKey),
                                            cv::DecimalText(serial), cv::DecimalText(flag), true);
}
}  // namespace Game
