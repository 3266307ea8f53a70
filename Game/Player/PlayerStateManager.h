#pragma once
// The reward operations' state of the player and the loaded player's data. Its own issue fills
// it in; until then the profile's reset clears nothing, and the loaded player's owned presets
// (character id to preset row) and per-unit item lists are what the caller put in.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/UserEquipment/DataEntry.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class PlayerStateManager final : public LazySingleton<PlayerStateManager>
{
public:
    cv::Dictionary<int32_t, CharacterPresetRecord*>* ownedPresets = nullptr;
    cv::Dictionary<int64_t, cv::List<DataEntryValue*>*>* unitItems = nullptr;

    PlayerStateManager()
        : ownedPresets(cv::New<cv::Dictionary<int32_t, CharacterPresetRecord*>>()),
          unitItems(cv::New<cv::Dictionary<int64_t, cv::List<DataEntryValue*>*>>())
    {
    }
    void Clear() {}
    bool OwnsPreset(int32_t characterId) { return ownedPresets->ContainsKey(characterId); }
    // The owned preset's asset name; the empty text when none.
    cv::Str GetPresetText(int32_t characterId)
    {
        CharacterPresetRecord* row = Owned(characterId);
        return row == nullptr || row->assetKey.IsNull() ? cv::Str(cv::EmptyString()) : row->assetKey;
    }
    // The preset's first and second values; the character row's flag and grade without a preset.
    int32_t GetPresetValueA(int32_t characterId)
    {
        CharacterPresetRecord* row = Owned(characterId);
        return row != nullptr ? row->category : CharacterValue(characterId, false);
    }
    int32_t GetPresetValueB(int32_t characterId)
    {
        CharacterPresetRecord* row = Owned(characterId);
        return row != nullptr ? row->variant : CharacterValue(characterId, true);
    }
    // The slot's skill text, with the owned preset's first value after a separator.
    cv::Str GetPresetLabel(int32_t characterId, SkillRecord* skill)
    {
        cv::Str text = skill == nullptr || skill->assetName.IsNull() ? cv::Str(cv::EmptyString()) : skill->assetName;
        CharacterPresetRecord* row = Owned(characterId);
        return row == nullptr ? text : cv::Concat({text, CV_LIT(u"_"), cv::DecimalText(row->skillValue)});
    }
    // The item list kept for a unit key; null when none.
    cv::List<DataEntryValue*>* GetUnitItems(int64_t key)
    {
        cv::List<DataEntryValue*>* items = nullptr;
        return unitItems->TryGetValue(key, items) ? items : nullptr;
    }
    CV_CLASS(PlayerStateManager, LazySingleton<PlayerStateManager>, CV_NONSERIALIZED(ownedPresets, unitItems));

private:
    CharacterPresetRecord* Owned(int32_t characterId)
    {
        CharacterPresetRecord* row = nullptr;
        return ownedPresets->TryGetValue(characterId, row) ? row : nullptr;
    }
    static int32_t CharacterValue(int32_t characterId, bool grade)
    {
        CharacterRecord* row = MasterDataRegistry::get_Instance()->get_CharacterTable()->Get(characterId);
        return row == nullptr ? 0 : grade ? row->variant : row->category;
    }
};
}  // namespace Game
