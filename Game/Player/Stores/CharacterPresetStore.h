#pragma once
// The player's owned character presets: alternative forms of a character (CharacterPresetTable
// rows). While a preset is in use for its character, the character's display name, its two preset
// values, its name key and its model names come from the preset row. Presets of the bonus type
// give their bonus from the moment they are owned; category 0's bonuses raise the stamina maximum.
//
//     auto* presets = Game::CharacterPresetStore::get_Instance();
//     presets->SetOwnedPresets(serverList);                      // rebuilds the in-use rows
//     presets->UsePreset(unitKey, characterKey, 140005);         // request 1304 {13, key, serial, 1}
//     cv::Str name = presets->GetInUseDisplayName(characterKey);
//
// SetOwnedPresets rebuilds the in-use list from the delivered records (a second delivery of the
// same list gives the same rows, never repeated ones). Records or grants that name no preset row
// are skipped with a log line; lookups of a character or preset the tables lack answer false, 0 or
// the empty text. The server's answer to a use change is not examined: the local lists change
// before the request goes out. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Server/Records/OwnedPresetRecord.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace VexraEngine
{
class GameObject;
}

namespace Game
{
class CharacterPresetRecord;
class CharacterUnitModel;

class PresetBonus final : public System::Object
{
public:
    int32_t presetId = 0;
    cv::Str target;
    float amount = 0;

    PresetBonus() = default;
    PresetBonus(int32_t presetId_, cv::Str target_, float amount_) : presetId(presetId_), target(target_), amount(amount_) {}
    CV_CLASS(PresetBonus, System::Object, CV_SERIALIZED(presetId, target, amount));
};

class CharacterPresetStore final : public LazySingleton<CharacterPresetStore>
{
public:
    static constexpr int32_t kUseRequest = 1304;
    static constexpr int32_t kUseRequestKind = 13;
    // The preset type without a bonus (the bonus type is the table's global scope text).
    static constexpr const char16_t kPlainPresetType[] = u"plain";
    // A model name holding the marker is never replaced by a preset's model; a preset's model is
    // the base name, the separator and the row's model suffix; model objects sit under the prefix.
    static constexpr const char16_t kFixedModelMarker[] = u"_fixed";
    static constexpr const char16_t kModelSeparator[] = u"_";
    static constexpr const char16_t kModelPathPrefix[] = u"Models/";

    cv::List<OwnedPresetRecord*>* ownedPresets = nullptr;
    cv::List<CharacterPresetRecord*>* inUsePresets = nullptr;
    cv::Dictionary<int32_t, cv::List<PresetBonus*>*>* bonusByCategory = nullptr;

    CharacterPresetStore();

    // Loading and bonuses.
    void SetOwnedPresets(cv::List<OwnedPresetRecord*>* records);
    // A preset granted by a reward: the value converted to its row id.
    void AddOwnedPreset(System::Object* value, int64_t serial);
    void AddPresetBonus(int32_t presetId, cv::Str type, cv::Str target, int32_t amount);
    // 0 for the category-0 target text, 1 for any other or a missing one.
    static int32_t CategoryOf(cv::Str target);
    float SumCategoryZeroBonus() const;
    void ClearBonuses() { bonusByCategory->Clear(); }

    // Queries; a key is a character key text.
    bool HasInUsePresetFor(cv::Str key) const;
    bool IsCharacterPresetInUse(int32_t characterId) const;
    bool IsPresetInUse(int32_t presetId) const;
    bool IsOwnedByCode(cv::Str code) const;
    bool IsOwnedByKey(cv::Str key) const;
    static bool PresetCodeExists(cv::Str code);
    cv::Str GetInUseDisplayName(cv::Str key) const;
    cv::Str GetInUseNameKey(cv::Str key) const;
    int32_t GetInUseValueA(cv::Str key) const;
    int32_t GetInUseValueB(cv::Str key) const;
    // The model name of the unit's slot 0 to 3: its base name, or base + separator + the in-use
    // preset's model suffix. The empty text for a slot or unit without a model.
    cv::Str GetModelName(CharacterUnitModel* unit, int32_t slot) const;
    // The scene object of the preset's model, else of the base model, renamed to the name found;
    // null for a slot without a model or when neither object exists.
    VexraEngine::GameObject* FindPresetModelObject(CharacterUnitModel* unit, int32_t slot) const;

    // Use and stop using.
    bool UsePreset(int64_t unitKey, cv::Str key, int32_t presetId);
    // Every owned preset of the character stops being in use, each change sent; false when the
    // player owns none of the character's presets.
    bool StopUsingPresets(int64_t unitKey, cv::Str key);
    static bool SendPresetUse(int64_t unitKey, int64_t serial, int32_t flag);

    OwnedPresetRecord* FindOwned(int32_t presetId) const;
    CharacterPresetRecord* InUseRowFor(cv::Str key) const;

    CV_CLASS(CharacterPresetStore, LazySingleton<CharacterPresetStore>,
             CV_NONSERIALIZED(ownedPresets, inUsePresets, bonusByCategory));
};
}  // namespace Game
