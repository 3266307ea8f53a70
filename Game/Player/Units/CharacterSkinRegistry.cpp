/*
 * Keeps the character skins the user owns, which of them are worn, and the bonuses that owning
 * them brings. Load replaces the whole set and AddOwned adds one skin; both go through Own, which
 * stores the entry and any bonus. Wear and TakeOff change the entry's flag and the worn list
 * together, then report the change. GetSkinAssetName checks both before it names an asset.
 */
#include "Game/Player/Units/CharacterSkinRegistry.h"

#include "Game/Common/Conversions.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Corlib.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
CharacterPresetTable* Skins() { return MasterDataRegistry::get_Instance()->get_CharacterPresetTable(); }
}  // namespace

CharacterSkinRegistry::CharacterSkinRegistry()
    : owned(cv::New<cv::List<SkinEntry*>>()),
      worn(cv::New<cv::List<CharacterPresetRecord*>>()),
      bonuses(cv::Array<cv::List<SkinBonusEntry*>*>::New(2)),
      flaggedSkins(cv::New<cv::Dictionary<int32_t, int32_t>>())
{
    // Both slots get a list here, since Own and Load use them without a null check.
    for (auto*& list : *bonuses)
        list = cv::New<cv::List<SkinBonusEntry*>>();
}

void CharacterSkinRegistry::Own(SkinEntry* entry, CharacterPresetRecord* row)
{
    VEXRA_ASSERT(entry != nullptr && row != nullptr);
    owned->Add(entry);
    // The bonus comes with owning a global skin, worn or not. List 0 takes the kind that
    // PointsMaximum sums, list 1 the rest.
    if (row->scope == RowText(&MasterTexts::kScopeGlobal))
    {
        auto* bonus = cv::New<SkinBonusEntry>();
        bonus->skinId = row->id;
        bonus->kind = row->bonusKind;
        bonus->amount = row->bonusAmount;
        (*bonuses)[row->bonusKind == RowText(&MasterTexts::kSkinBonusKind) ? 0 : 1]->Add(bonus);
    }
}

void CharacterSkinRegistry::Load(cv::List<SkinEntry*>* entries)
{
    // Cleared before the null test, so a null list leaves the user with no skins instead of the
    // earlier ones.
    owned->Clear();
    worn->Clear();
    for (auto* list : *bonuses)
        list->Clear();
    if (entries == nullptr)
        return;
    for (SkinEntry* entry : *entries)
    {
        CharacterPresetRecord* row = entry == nullptr ? nullptr : Skins()->Get(entry->skinId);
        if (row == nullptr)
            continue;
        Own(entry, row);
        if (entry->worn == 1)
            worn->Add(row);
    }
}

void CharacterSkinRegistry::AddOwned(int32_t entryNumber, int32_t skinId)
{
    CharacterPresetRecord* row = Skins()->Get(skinId);
    if (row == nullptr)
        return;
    auto* entry = cv::New<SkinEntry>();
    entry->entryNumber = entryNumber;
    entry->skinId = skinId;
    Own(entry, row);
}

SkinEntry* CharacterSkinRegistry::OwnedEntry(int32_t skinId)
{
    for (SkinEntry* entry : *owned)
        if (entry->skinId == skinId)
            return entry;
    return nullptr;
}

bool CharacterSkinRegistry::Report(cv::Str ownerReference, SkinEntry* entry, int32_t wornFlag)
{
    auto text = [](int32_t value) { return cv::ToText(cv::BoxValue(value)); };
    return RequestParams::Build(
        UserValueRecord::Make(kWearRequest, {text(13), ownerReference, text(entry->entryNumber), text(wornFlag)}),
        nullptr);
}

bool CharacterSkinRegistry::Wear(cv::Str ownerReference, cv::Str characterKey, int32_t skinId)
{
    CharacterPresetRecord* row =
        Skins()->Find([&](CharacterPresetRecord* r) { return r->characterKey == characterKey && r->id == skinId; });
    SkinEntry* entry = row == nullptr ? nullptr : OwnedEntry(row->id);
    if (entry == nullptr)
        return false;
    // A skin already worn is a success without a second report. Another skin of the same character
    // is not taken off here, so a change needs TakeOff first; otherwise WornSkin goes on returning
    // the earlier one.
    if (worn->IndexOf(row) >= 0)
        return true;
    entry->worn = 1;
    worn->Add(row);
    // The result of Report is ignored, so the local change stands whatever it returns.
    Report(ownerReference, entry, 1);
    return true;
}

bool CharacterSkinRegistry::TakeOff(cv::Str ownerReference, cv::Str characterKey)
{
    bool any = false;
    for (CharacterPresetRecord* row : *Skins()->GetAll())
    {
        if (row->characterKey != characterKey)
            continue;
        SkinEntry* entry = OwnedEntry(row->id);
        if (entry == nullptr)
            continue;
        // Set for an owned skin, worn or not: a character with three owned skins and one worn gets
        // three reports, and the answer is true.
        any = true;
        entry->worn = 0;
        worn->Remove(row);
        Report(ownerReference, entry, 0);
    }
    return any;
}

CharacterPresetRecord* CharacterSkinRegistry::WornSkin(cv::Str characterKey)
{
    for (CharacterPresetRecord* row : *worn)
        if (row->characterKey == characterKey)
            return row;
    return nullptr;
}

cv::Str CharacterSkinRegistry::GetSkinAssetName(cv::Str characterKey)
{
    CharacterPresetRecord* row = WornSkin(characterKey);
    SkinEntry* entry = row == nullptr ? nullptr : OwnedEntry(row->id);
    return entry != nullptr && entry->worn == 1 ? row->assetKey : cv::Str(cv::EmptyString());
}

// The caller gets the live list, which a later Load empties in place. Codes other than 0 and 1
// give null.
cv::List<SkinBonusEntry*>* CharacterSkinRegistry::Bonuses(int32_t code)
{
    return code == 0 || code == 1 ? (*bonuses)[code] : nullptr;
}

int32_t CharacterSkinRegistry::PointsMaximum()
{
    float sum = 0;
    for (SkinBonusEntry* bonus : *(*bonuses)[0])
        sum += static_cast<float>(bonus->amount);
    // With a base of 5 and bonuses of 2 and 3 the maximum is 10.
    const float maximum = static_cast<float>(ModelTable::get_Instance()->GetInt(CV_LIT(u"skin_points_base"), 5)) + sum;
    return ClampToInt32(maximum);
}
CharacterPresetRecord* CharacterSkinRegistry::FlaggedSkin(int32_t characterId)
{
    int32_t skinId = 0;
    // A character with no entry in the map has no flagged skin and gets null.
    if (!flaggedSkins->TryGetValue(characterId, skinId))
        return nullptr;
    return MasterDataRegistry::get_Instance()->get_CharacterPresetTable()->Get(skinId);
}
}  // namespace Game
