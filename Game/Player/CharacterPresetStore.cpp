/*
 * Looks up preset codes by scanning the preset table, and records granted presets in two parallel
 * lists, where one index must address the id and the serial of the same preset.
 */
#include "Game/Player/CharacterPresetStore.h"

#include "Game/Common/ValueConvert.h"
#include "Game/Data/Master/MasterDataRegistry.h"

namespace Game
{
bool CharacterPresetStore::PresetCodeExists(cv::Str code)
{
    if (cv::Str::IsNullOrEmpty(code))
        return false;
    for (CharacterPresetRecord* row : *MasterDataRegistry::get_Instance()->get_CharacterPresetTable()->GetAll())
        if (row->key2 == code)
            return true;
    return false;
}

void CharacterPresetStore::AddOwnedPreset(System::Object* value, int64_t serial)
{
    ownedPresetIds->Add(ValueConvert::ToInt(value));
    ownedSerials->Add(serial);
}
}  // namespace Game
