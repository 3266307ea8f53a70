#pragma once
// The player's character presets as the profile reads them: the bonus amounts by category (the
// stamina maximum adds category 0's). Its own issue fills in the presets and their storage; until
// then the bonuses are set in memory.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class PresetBonus final : public System::Object
{
public:
    int32_t category = 0;
    float amount = 0;
    CV_CLASS(PresetBonus, System::Object, CV_SERIALIZED(category, amount));
};

class CharacterPresetStore final : public LazySingleton<CharacterPresetStore>
{
public:
    cv::List<PresetBonus*>* bonuses = nullptr;
    // The preset rows in use, each for the character its characterKey names.
    cv::List<CharacterPresetRecord*>* inUsePresets = nullptr;

    CharacterPresetStore()
        : bonuses(cv::New<cv::List<PresetBonus*>>()), inUsePresets(cv::New<cv::List<CharacterPresetRecord*>>())
    {
    }
    // The in-use row for a character key; null when none.
    CharacterPresetRecord* InUseRow(cv::Str key)
    {
        for (CharacterPresetRecord* row : *inUsePresets)
            if (row != nullptr && row->characterKey == key)
                return row;
        return nullptr;
    }
    bool HasInUsePresetFor(cv::Str key) { return InUseRow(key) != nullptr; }
    // Whether a preset is in use for the character (the id must be in the character table).
    bool IsCharacterPresetInUse(int32_t characterId)
    {
        CharacterRecord* row = MasterDataRegistry::get_Instance()->get_CharacterTable()->Get(characterId);
        if (row == nullptr)
            cv::ThrowNullReference();
        return HasInUsePresetFor(row->nameKey);
    }
    // The in-use row's display name (its asset name); the empty text when none.
    cv::Str GetInUseDisplayName(cv::Str key)
    {
        CharacterPresetRecord* row = InUseRow(key);
        return row == nullptr || row->assetKey.IsNull() ? cv::Str(cv::EmptyString()) : row->assetKey;
    }
    // The suffix after a character's (or a preset row's) id that makes its name key.
    static cv::Str NameKeySuffix() { return CV_LIT(u"_name"); }
    // The in-use row's name key: its id followed by the name key suffix.
    cv::Str GetInUseNameKey(cv::Str key)
    {
        CharacterPresetRecord* row = InUseRow(key);
        return row == nullptr ? cv::Str(cv::EmptyString()) : cv::Concat({cv::DecimalText(row->id), NameKeySuffix()});
    }
    // The model name of a unit's slot: the slot skill's name, with the in-use row's model suffix
    // after a separator when the unit's character has a preset in use.
    cv::Str GetModelName(CharacterUnitModel* unit, int32_t slot)
    {
        SkillRecord* skill = unit == nullptr || unit->skills == nullptr ? nullptr : (*unit->skills)[slot];
        const cv::Str base = skill == nullptr || skill->assetName.IsNull() ? cv::Str(cv::EmptyString()) : skill->assetName;
        CharacterPresetRecord* row = unit == nullptr || unit->character == nullptr ? nullptr : InUseRow(unit->character->nameKey);
        return row == nullptr ? base : cv::Concat({base, CV_LIT(u"_"), cv::DecimalText(row->skillValue)});
    }
    int32_t GetInUseValueA(cv::Str key)
    {
        CharacterPresetRecord* row = InUseRow(key);
        return row == nullptr ? 0 : row->category;
    }
    int32_t GetInUseValueB(cv::Str key)
    {
        CharacterPresetRecord* row = InUseRow(key);
        return row == nullptr ? 0 : row->variant;
    }
    // The sum of the category-0 amounts, cut toward zero.
    int32_t GetStaminaBonus()
    {
        float sum = 0;
        for (PresetBonus* bonus : *bonuses)
            if (bonus->category == 0)
                sum += bonus->amount;
        return static_cast<int32_t>(sum);
    }
    void Clear()
    {
        bonuses->Clear();
        inUsePresets->Clear();
    }
    CV_CLASS(CharacterPresetStore, LazySingleton<CharacterPresetStore>, CV_NONSERIALIZED(bonuses, inUsePresets));
};
}  // namespace Game
