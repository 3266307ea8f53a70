#pragma once
// The character texts the collection screens show: whether the character text table holds a
// character, the table's text for a character key, and a character's picture.
//
//     if (Game::CharacterText::HasEntry(row->id))
//         name = Game::CharacterText::GetText(row->nameKey);
//     VexraEngine::Texture* picture = Game::CharacterText::LoadPictureById(row->id);
//
// Least form: the character text table is the in-use preset texts of CharacterPresetStore (the
// worn look of a character replaces its asset name), until the character text table of its own is
// built and takes its place behind these calls. A picture is the texture under
// kPictureFolder + asset name (the preset's name when the table holds the id, else the row's
// assetKey); none for a character the CharacterTable lacks or a missing texture. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/RenderingClasses.h"

namespace Game
{
class CharacterText
{
public:
    static constexpr const char16_t kPictureFolder[] = u"Characters/Pictures/";
    static bool HasEntry(int32_t characterId);
    // The empty text for a key the table lacks.
    static cv::Str GetText(cv::Str key);
    // The asset name of the character: the table's text for its key when the table holds it,
    // else the row's assetKey; the empty text for an unknown id.
    static cv::Str GetAssetName(int32_t characterId);
    static VexraEngine::Texture* LoadPictureById(int32_t characterId);
};
}  // namespace Game
