#pragma once
// The objects the player placed in the field scene. Its own issue fills in the list and its
// storage; until then the operations the profile's sequences call keep an empty list.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
// The record of one character's placed objects that a unit model holds; a default one belongs to
// no character.
class CharacterPlacedObjects final : public System::Object
{
public:
    int32_t characterId = 0;
    CV_CLASS(CharacterPlacedObjects, System::Object, CV_NONSERIALIZED(characterId));
};

class PlacedObjectManager final : public LazySingleton<PlacedObjectManager>
{
public:
    cv::Dictionary<int32_t, CharacterPlacedObjects*>* sets = nullptr;

    PlacedObjectManager() : sets(cv::New<cv::Dictionary<int32_t, CharacterPlacedObjects*>>()) {}
    void Load() {}
    void Clear() {}
    // Null for id 0 or a character the table lacks; else the character's set, made on first use.
    CharacterPlacedObjects* GetOrCreateCharacterObjects(int32_t characterId)
    {
        if (characterId == 0 || MasterDataRegistry::get_Instance()->get_CharacterTable()->Get(characterId) == nullptr)
            return nullptr;
        CharacterPlacedObjects* set = nullptr;
        if (!sets->TryGetValue(characterId, set))
        {
            set = cv::New<CharacterPlacedObjects>();
            set->characterId = characterId;
            sets->Add(characterId, set);
        }
        return set;
    }
    CV_CLASS(PlacedObjectManager, LazySingleton<PlacedObjectManager>, CV_NONSERIALIZED(sets));
};
}  // namespace Game
