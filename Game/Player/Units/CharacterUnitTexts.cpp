// A character unit's equipment checks, price, texts (with the preset overrides: the loaded
// player's for a remote unit, the local preset store's otherwise), flag list, place data and
// small state.
#include "Game/Player/Units/CharacterUnitModel.h"

#include <algorithm>

#include "Game/Common/Conversions.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Player/Stores/CharacterPresetStore.h"
#include "Game/Player/Results/MissionBoard.h"
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Common/Localization.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
namespace
{
MasterDataRegistry* UnitTextTables() { return MasterDataRegistry::get_Instance(); }
// Turns a null text into an empty one, so callers can ask for its length or join it without a null
// check of their own.
cv::Str OrEmpty(cv::Str text) { return text.IsNull() ? cv::Str(cv::EmptyString()) : text; }

// The texts of the matched effects: the kind, the three fixed targets and the class target's
// prefix (the class number follows from the fifth character on).
constexpr char16_t kMatchKind[] = u"unit_match";
constexpr char16_t kMatchAll[] = u"all";
constexpr char16_t kMatchFlagOne[] = u"flag_1";
constexpr char16_t kMatchFlagZero[] = u"flag_0";
constexpr char16_t kClassTargetPrefix[] = u"cls_";
constexpr int32_t kClassNumberStart = 4;

// The lengths are compared before the characters, which keeps the element-wise compare inside the
// text's buffer. A null text equals nothing.
bool Equals(cv::Str text, const char16_t* units)
{
    const std::u16string_view view(units);
    return !text.IsNull() && static_cast<size_t>(text.Length()) == view.size() &&
           std::equal(view.begin(), view.end(), text.Chars());
}

bool Contains(cv::Str text, const char16_t* units)
{
    const std::u16string_view view(units);
    if (text.IsNull())
        return false;
    const std::u16string_view whole(text.Chars(), static_cast<size_t>(text.Length()));
    return whole.find(view) != std::u16string_view::npos;
}

// The decimal number a text holds from `start` on; false for a text too short, any character
// that is not a digit (a leading minus aside) or a number beyond 32 bits.
bool ReadNumberFrom(cv::Str text, int32_t start, int32_t& number)
{
    // A text that ends at or before the start position holds no number: "cls_" read from index 4
    // fails here, while "cls_12" goes on and gives 12. On every failure the output number stays
    // untouched.
    if (text.IsNull() || text.Length() <= start)
        return false;
    const char16_t* units = text.Chars();
    int32_t at = start;
    const bool negative = units[at] == u'-';
    if (negative)
        ++at;
    // A minus with nothing behind it is not a number.
    if (at >= text.Length())
        return false;
    int64_t value = 0;
    for (; at < text.Length(); ++at)
    {
        if (units[at] < u'0' || units[at] > u'9')
            return false;
        value = value * 10 + (units[at] - u'0');
        // The limit is one above the 32-bit maximum, so the magnitude of the lowest negative
        // number, 2147483648, still passes. Stopping here also keeps the 64-bit value from
        // overflowing on a long run of digits.
        if (value > int64_t(INT32_MAX) + 1)
            return false;
    }
    value = negative ? -value : value;
    // The sign is known by now: 2147483648 is refused as a positive number and accepted as a
    // negative one.
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    number = static_cast<int32_t>(value);
    return true;
}

// Builds a new one-entry list on each call, naming the single data member that the flag setters
// send.
cv::List<System::String*>* FlagListNames()
{
    auto* names = cv::New<cv::List<System::String*>>();
    names->Add(CharacterUnitModel::FlagListField());
    return names;
}
}  // namespace

cv::Str CharacterUnitModel::TextKeySuffix() { return CV_LIT(u"_text"); }
cv::Str CharacterUnitModel::NameKeySuffix() { return CV_LIT(nameKeySuffix); }
cv::Str CharacterUnitModel::LevelTextPrefix() { return CV_LIT(u"Lv."); }
// The data record's member name of the flag list, which the unit-items request sends.
cv::Str CharacterUnitModel::FlagListField() { return CV_LIT(u"flagList"); }

// --- equipment -----------------------------------------------------------------------------------

cv::Str CharacterUnitModel::GetEquipCategory(int32_t slotType) const
{
    // Without a class row, and for a slot type outside 0 to 3, the answer is the empty text, which
    // CanEquipCategory takes as no restriction.
    if (classRow == nullptr)
        return cv::EmptyString();
    switch (slotType)
    {
    case 0: return OrEmpty(classRow->equipmentKey1);
    case 1: return OrEmpty(classRow->equipmentKey2);
    case 2: return OrEmpty(classRow->equipmentKey3);
    case 3: return OrEmpty(classRow->equipmentKey4);
    default: return cv::EmptyString();
    }
}

// A slot whose class key is empty takes any category; otherwise the category must equal the key
// exactly.
bool CharacterUnitModel::CanEquipCategory(int32_t slotType, cv::Str category) const
{
    const cv::Str key = GetEquipCategory(slotType);
    return key.Length() == 0 || key == category;
}

bool CharacterUnitModel::CanEquip(EquipmentRecord* equipment) const
{
    if (equipment == nullptr)
        return false;
    // The slot comes from the equipment record itself. The result -1 means no slot and must be
    // refused here, because GetEquipCategory would answer it with the empty text and so let it
    // through.
    const int32_t slotType = EquipmentSet::SlotOfEquipment(equipment);
    return slotType != -1 && CanEquipCategory(slotType, equipment->categoryKey);
}

bool CharacterUnitModel::CanEquipById(int32_t equipmentId) const
{
    // A null row needs no check here, since CanEquip answers false for it.
    return CanEquip(UnitTextTables()->get_EquipmentTable()->Get(equipmentId));
}

bool CharacterUnitModel::CanEquipEntry(DataEntry* entry) const
{
    if (entry == nullptr || entry->equipment == nullptr)
        return false;
    // The slot type comes from the entry here, while CanEquip derives it from the equipment
    // record.
    return CanEquipCategory(entry->get_Type(), entry->equipment->categoryKey);
}

// Equipment with flag 1 asks for a state above 0 and ignores the level; other equipment asks for
// at least its own level.
bool CharacterUnitModel::MeetsEquipRequirement(DataEntry* entry) const
{
    if (entry == nullptr || entry->equipment == nullptr)
        return false;
    if (entry->equipment->flag == 1)
        return GetState() > 0;
    return GetLevel() >= entry->equipment->level;
}

// --- price ---------------------------------------------------------------------------------------

int32_t CharacterUnitModel::GetPrice(int32_t index) const
{
    if (character == nullptr)
        return 0;
    const int32_t price = character->price;
    // Only a hire offer is discounted. The index picks the roster's hire discount, so it has no
    // effect on the price of other units.
    if (data == nullptr || data->category != kHireOffer)
        return price;
    const int32_t d = UnitRosterManager::get_Instance()->HireDiscount(index);
    // The discount is a whole percent: a price of 1000 with a discount of 15 gives about 850,
    // which the rounding below turns into 800.
    const int32_t discounted = ClampToInt32((1.0f + static_cast<float>(d) * -0.01f) * static_cast<float>(price));
    // A discount past 100 percent (a server-set list) would make the price negative.
    if (discounted < 0)
        return 0;
    // Prices above 100 are rounded down to a full hundred. Those up to 100 stay as they are, since
    // rounding would turn 60 into 0.
    return discounted <= 100 ? discounted : discounted - discounted % 100;
}

// Static form for callers that may hold no unit: null costs 0.
int32_t CharacterUnitModel::GetPrice(CharacterUnitModel* unit, int32_t listIndex)
{
    return unit == nullptr ? 0 : unit->GetPrice(listIndex);
}

// --- texts and values ----------------------------------------------------------------------------

cv::Str CharacterUnitModel::GetDisplayName() const
{
    if (character == nullptr)
        return cv::EmptyString();
    // The text stays empty unless a preset fills it, and an empty text at the end falls back to
    // the character's asset key. An applied preset without a text therefore still shows a name.
    cv::Str text = cv::EmptyString();
    if (remoteUnit)
    {
        PlayerStateManager* state = PlayerStateManager::get_Instance();
        if (state->OwnsPreset(character->id))
            text = OrEmpty(state->GetPresetText(character->id));
    }
    else
    {
        CharacterPresetStore* presets = CharacterPresetStore::get_Instance();
        if (presets->IsCharacterPresetInUse(character->id))
            text = OrEmpty(presets->GetInUseDisplayName(character->nameKey));
    }
    return text.Length() == 0 ? OrEmpty(character->assetKey) : text;
}

cv::Str CharacterUnitModel::GetSlotText(int32_t slot) const
{
    // The slot range is checked before the array is read, so a bad slot, a missing array and an
    // empty slot all end as a null skill.
    SkillRecord* skill = skills != nullptr && slot >= 0 && slot < kSlotCount ? (*skills)[slot] : nullptr;
    // Without a skill there is no text at all. With a skill but no character, no preset can be
    // looked up, so the skill's own asset name is used.
    if (skill == nullptr || character == nullptr)
        return skill == nullptr ? cv::Str(cv::EmptyString()) : OrEmpty(skill->assetName);
    cv::Str text = cv::EmptyString();
    if (remoteUnit)
    {
        PlayerStateManager* state = PlayerStateManager::get_Instance();
        if (state->OwnsPreset(character->id))
            text = OrEmpty(state->GetPresetLabel(character->id, skill));
    }
    else
    {
        CharacterPresetStore* presets = CharacterPresetStore::get_Instance();
        // The preset store takes a non-const unit, hence the cast in this const method.
        if (presets->IsCharacterPresetInUse(character->id))
            text = OrEmpty(presets->GetModelName(const_cast<CharacterUnitModel*>(this), slot));
    }
    return text.Length() == 0 ? OrEmpty(skill->assetName) : text;
}

cv::Str CharacterUnitModel::GetDisplayText() const
{
    // The leader shows the user's profile text and needs no data record for it. Other units look
    // up a localized text by character id: id 1001 gives the key "1001_text".
    if (GetState() == kLeaderRole)
        return OrEmpty(UserProfile::get_Instance()->GetProfileText());
    if (data == nullptr)
        return cv::EmptyString();
    return OrEmpty(Localization::Get(cv::Concat({cv::DecimalText(data->characterId), TextKeySuffix()})));
}

cv::Str CharacterUnitModel::GetNameTextKey() const
{
    // The data record's character id goes before the character row's, and 0 stands in when both
    // are missing. The id matters only when no local preset supplies the key below.
    const int32_t id = data != nullptr ? data->characterId : character != nullptr ? character->id : 0;
    if (character != nullptr)
    {
        CharacterPresetStore* presets = CharacterPresetStore::get_Instance();
        if (presets->IsCharacterPresetInUse(character->id))
            return presets->GetInUseNameKey(character->nameKey);
    }
    return cv::Concat({cv::DecimalText(id), NameKeySuffix()});
}

cv::Str CharacterUnitModel::GetNameKey() const
{
    return character == nullptr ? cv::Str(cv::EmptyString()) : OrEmpty(character->nameKey);
}

cv::Str CharacterUnitModel::GetClassTextKey() const
{
    // Class id 7 gives the key "7_text"; without a class row the key is empty.
    if (classRow == nullptr)
        return cv::EmptyString();
    return cv::Concat({cv::DecimalText(classRow->id), TextKeySuffix()});
}

cv::Str CharacterUnitModel::GetLevelText() const
{
    return cv::Concat({LevelTextPrefix(), cv::DecimalText(GetLevel())});
}

// Works from an id alone, without a unit. A preset's text is returned even when it is empty,
// whereas GetDisplayName then falls back to the asset key.
cv::Str CharacterUnitModel::GetCharacterName(int32_t characterId, bool remote)
{
    CharacterRecord* row = UnitTextTables()->get_CharacterTable()->Get(characterId);
    if (row == nullptr)
        return cv::EmptyString();
    if (remote)
    {
        PlayerStateManager* state = PlayerStateManager::get_Instance();
        return state->OwnsPreset(characterId) ? OrEmpty(state->GetPresetText(characterId)) : OrEmpty(row->assetKey);
    }
    CharacterPresetStore* presets = CharacterPresetStore::get_Instance();
    // The local store is asked by name key here, while the remote branch asks the player state by
    // character id.
    return presets->HasInUsePresetFor(row->nameKey) ? OrEmpty(presets->GetInUseDisplayName(row->nameKey))
                                                    : OrEmpty(row->assetKey);
}

namespace
{
// A character's flag value (A) or grade (B), a preset's value in its place.
int32_t CharacterValue(int32_t characterId, bool remote, bool grade)
{
    CharacterRecord* row = UnitTextTables()->get_CharacterTable()->Get(characterId);
    if (row == nullptr)
        return 0;
    // The row's own value is the answer whenever no preset applies: variant for the grade,
    // category for the flag value.
    const int32_t own = grade ? row->variant : row->category;
    if (remote)
    {
        PlayerStateManager* state = PlayerStateManager::get_Instance();
        // A remote character takes its values from the player state only, so the local preset
        // store never affects it.
        if (!state->OwnsPreset(characterId))
            return own;
        return grade ? state->GetPresetValueB(characterId) : state->GetPresetValueA(characterId);
    }
    CharacterPresetStore* presets = CharacterPresetStore::get_Instance();
    if (!presets->HasInUsePresetFor(row->nameKey))
        return own;
    return grade ? presets->GetInUseValueB(row->nameKey) : presets->GetInUseValueA(row->nameKey);
}
}  // namespace

int32_t CharacterUnitModel::GetCharacterFlagValue(int32_t characterId, bool remote)
{
    return CharacterValue(characterId, remote, false);
}

int32_t CharacterUnitModel::GetCharacterGrade(int32_t characterId, bool remote)
{
    return CharacterValue(characterId, remote, true);
}

int32_t CharacterUnitModel::GetMasterId() const { return character == nullptr ? 0 : character->id; }

// Throws without a class row, unlike GetMasterId, which answers 0 without a character.
int32_t CharacterUnitModel::GetClassId() const
{
    if (classRow == nullptr)
        cv::ThrowNullReference();
    return classRow->id;
}

int32_t CharacterUnitModel::GetMatchedValue(cv::Str kind, int32_t value, cv::Str target) const
{
    // A kind other than the unit match gives 0, so the effect adds nothing. Past this point the
    // plain value is the least favourable answer.
    if (!Equals(kind, kMatchKind))
        return 0;
    // Doubled in 64 bits so that a large value saturates instead of wrapping: 1500000000 becomes
    // the 32-bit maximum.
    const int64_t doubled = int64_t(value) * 2;
    if (Equals(target, kMatchAll))
        return value;
    if (Equals(target, kMatchFlagOne) || Equals(target, kMatchFlagZero))
    {
        const int32_t wanted = Equals(target, kMatchFlagOne) ? 1 : 0;
        // With value 10 and target "flag_1", a character whose flag value is 1 gets 20 and others
        // get 10. The lookup is made as non-remote, so a local preset's flag value counts in place
        // of the row's.
        return GetCharacterFlagValue(GetMasterId(), false) == wanted ? SaturateToInt32(doubled) : value;
    }
    // The prefix is searched for anywhere, but the number must run from index 4 to the end in
    // digits. A prefix further inside the text fails that read and gives the plain value.
    if (Contains(target, kClassTargetPrefix))
    {
        // The class number reads from the fifth character on; a text too short or not a number
        // there matches no class.
        int32_t classId = 0;
        if (character != nullptr && ReadNumberFrom(target, kClassNumberStart, classId) && character->classId == classId)
            return SaturateToInt32(doubled);
        return value;
    }
    return value;
}

// --- flag list -----------------------------------------------------------------------------------

int32_t CharacterUnitModel::GetFlag0()
{
    // The list must be ensured first, because its elements are read by index without a check here.
    // The same order holds in the other flag methods.
    EnsureFlagList();
    return data == nullptr ? 0 : (*data->FlagList())[0];
}

void CharacterUnitModel::SetFlag0(int32_t value, bool save)
{
    EnsureFlagList();
    if (data == nullptr)
        return;
    (*data->FlagList())[0] = value;
    // Without save the change stays in the local data record. With it, the request names only the
    // flag list.
    if (save)
        UnitRosterManager::get_Instance()->SendUnitItemsRequest(GetUnitKey(), kFlagListItems, FlagListNames());
}

void CharacterUnitModel::SetFlag1(int32_t value, bool save)
{
    EnsureFlagList();
    if (data == nullptr)
        return;
    (*data->FlagList())[1] = value;
    if (save)
        UnitRosterManager::get_Instance()->SendUnitItemsRequest(GetUnitKey(), kFlagListItems, FlagListNames());
}

// Returns a positive value only while a mission is active. Without one, a stored 3 is reset to 0,
// the reset is sent and 0 is returned; with one, 3 comes back and stays stored. Zero and negative
// values pass through without a request.
int32_t CharacterUnitModel::ConsumeFlag1()
{
    EnsureFlagList();
    if (data == nullptr)
        return 0;
    const int32_t value = (*data->FlagList())[1];
    if (value > 0 && !MissionBoard::get_Instance()->HasActiveMission())
    {
        (*data->FlagList())[1] = 0;
        UnitRosterManager::get_Instance()->SendUnitItemsRequest(GetUnitKey(), kFlagListItems, FlagListNames());
        return 0;
    }
    return value;
}

// --- place data, custom data and state -----------------------------------------------------------

void CharacterUnitModel::SetPlaceCell(GridPair cell, bool save)
{
    // A place without an area name counts as unset, so neither the cell nor the order is written
    // to it.
    if (extraState == nullptr || cv::Str::IsNullOrEmpty(extraState->areaName))
        return;
    // The unit key is stamped on before saving, so the stored record names its unit.
    extraState->unitKey = GetUnitKey();
    extraState->SetCell(cell);
    if (save)
        UnitRosterManager::get_Instance()->SaveUnitExtras();
}

bool CharacterUnitModel::SetPlaceOrder(int32_t order, bool save)
{
    if (extraState == nullptr || cv::Str::IsNullOrEmpty(extraState->areaName))
        return false;
    extraState->unitKey = GetUnitKey();
    extraState->SetOrder(order);
    if (save)
        UnitRosterManager::get_Instance()->SaveUnitExtras();
    // True means the order was set, whether or not it was also saved.
    return true;
}

void CharacterUnitModel::SetCustomData(int32_t flag, cv::Str text)
{
    if (data == nullptr)
        return;
    data->customFlag = flag;
    data->customText = text;
}

void CharacterUnitModel::SetState(int32_t state)
{
    if (data != nullptr)
        data->state = state;
}

bool CharacterUnitModel::IsInPartyList(bool requireAvailable) const
{
    // A negative state counts as unavailable and ends the check before the roster is asked.
    if (requireAvailable && GetState() < 0)
        return false;
    return UnitRosterManager::get_Instance()->IsInPartyUnitList(GetUnitKey());
}

void CharacterUnitModel::SetProperty18(int32_t value)
{
    if (data != nullptr)
        data->property18 = value;
}
}  // namespace Game
