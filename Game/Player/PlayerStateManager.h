#pragma once
// The reward operations' state of the player (the point count and the charge count the server
// reports) and the loaded player's data. Its own issue fills it in; until then the profile's reset
// clears the counts, and the loaded player's owned presets (character id to preset row) and
// per-unit item lists are what the caller put in.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/UserEquipment/DataEntry.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"
#include "Game/UI/MessageBoxManager.h"

namespace Game
{
class PlayerStateManager final : public LazySingleton<PlayerStateManager>
{
public:
    int32_t points = 0;
    int32_t charges = 0;
    cv::Dictionary<int32_t, CharacterPresetRecord*>* ownedPresets = nullptr;
    cv::Dictionary<int64_t, cv::List<DataEntryValue*>*>* unitItems = nullptr;

    PlayerStateManager()
        : ownedPresets(cv::New<cv::Dictionary<int32_t, CharacterPresetRecord*>>()),
          unitItems(cv::New<cv::Dictionary<int64_t, cv::List<DataEntryValue*>*>>())
    {
    }
    static cv::Str PointsShortageKey() { return CV_LIT(u"msg_points_insufficient"); }
    // True when the points plus the amount are at least 0; else the shortage message, false.
    bool CanChangePoints(int32_t amount)
    {
        if (int64_t{points} + amount >= 0)
            return true;
        MessageBoxManager::ShowMessageKey(PointsShortageKey());
        return false;
    }
    // True when the charges plus the amount are at least 0 (no message).
    bool CanChangeCharges(int32_t amount) const { return int64_t{charges} + amount >= 0; }
    void SetPoints(int32_t value) { points = value; }
    void SetCharges(int32_t value) { charges = value; }
    int32_t GetPoints() const { return points; }
    int32_t GetCharges() const { return charges; }
    void Clear()
    {
        points = 0;
        charges = 0;
    }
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
    CV_CLASS(PlayerStateManager, LazySingleton<PlayerStateManager>, CV_NONSERIALIZED(points, charges, ownedPresets, unitItems));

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
