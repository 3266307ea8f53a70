#pragma once
// The player's character presets as the profile reads them: the bonus amounts by category (the
// stamina maximum adds category 0's). Its own issue fills in the presets and their storage; until
// then the bonuses are set in memory.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"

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
    // The preset row ids the player owns, with the server's serial of each.
    cv::List<int32_t>* ownedPresetIds = nullptr;
    cv::List<int64_t>* ownedSerials = nullptr;

    CharacterPresetStore()
        : bonuses(cv::New<cv::List<PresetBonus*>>()),
          ownedPresetIds(cv::New<cv::List<int32_t>>()),
          ownedSerials(cv::New<cv::List<int64_t>>())
    {
    }
    // Whether the preset table has a row whose code (its second key) equals the code.
    static bool PresetCodeExists(cv::Str code);
    // A preset granted by the server: value is its row id, serial the server's instance id.
    void AddOwnedPreset(System::Object* value, int64_t serial);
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
        ownedPresetIds->Clear();
        ownedSerials->Clear();
    }
    CV_CLASS(CharacterPresetStore, LazySingleton<CharacterPresetStore>, CV_NONSERIALIZED(bonuses, ownedPresetIds, ownedSerials));
};
}  // namespace Game
