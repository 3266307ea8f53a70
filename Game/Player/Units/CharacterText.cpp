/*
 * Resolves a character id to its shown text and picture: an in-use preset's display name takes the
 * place of the row's asset name, the picture path is built from the result, and missing text or
 * rows end as empty text or no picture.
 */
#include "Game/Player/Units/CharacterText.h"

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Stores/CharacterPresetStore.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
bool CharacterText::HasEntry(int32_t characterId)
{
    return CharacterPresetStore::get_Instance()->IsCharacterPresetInUse(characterId);
}

cv::Str CharacterText::GetText(cv::Str key)
{
    cv::Str text = CharacterPresetStore::get_Instance()->GetInUseDisplayName(key);
    return text.IsNull() ? cv::Str(cv::EmptyString()) : text;
}

cv::Str CharacterText::GetAssetName(int32_t characterId)
{
    CharacterRecord* row = MasterDataRegistry::get_Instance()->get_CharacterTable()->Get(characterId);
    if (row == nullptr)
        return cv::EmptyString();
    cv::Str name = HasEntry(characterId) ? GetText(row->nameKey) : cv::Str(cv::EmptyString());
    // An id in use can still lack a text for its key, so the row's assetKey covers that case too.
    if (name.Length() == 0)
        name = row->assetKey;
    return name.IsNull() ? cv::Str(cv::EmptyString()) : name;
}

VexraEngine::Texture* CharacterText::LoadPictureById(int32_t characterId)
{
    const cv::Str name = GetAssetName(characterId);
    if (name.Length() == 0)
        return nullptr;
    return VexraEngine::Resources::Load<VexraEngine::Texture>(cv::ConcatParts({CV_LIT(kPictureFolder), name}));
}
}  // namespace Game
