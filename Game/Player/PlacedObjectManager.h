#pragma once
// The objects the player placed in the field scene. Its own issue fills in the list and its
// storage; until then the operations the profile's sequences call keep an empty list.
//
// CharacterPlacedObjects is the record of one character's placed objects that a unit model holds;
// a default one belongs to no character.
#include "Game/Common/GameNamespace.h"
#include <cstdint>
#include <cstdio>

#include "Game/Common/Singleton.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class CharacterPlacedObjects final : public System::Object
{
public:
    int32_t characterId = 0;
    CharacterRecord* characterRow = nullptr;

    // The record of a character; ArgumentException when the character table does not hold it.
    static CharacterPlacedObjects* ForCharacter(int32_t id)
    {
        CharacterRecord* row = MasterDataRegistry::get_Instance()->get_CharacterTable()->Get(id);
        if (row == nullptr)
        {
            char line[64];
            std::snprintf(line, sizeof line, "no character of id %d", id);
            cv::Throw(cv::NewException(System::ArgumentException::StaticClass(), line));
        }
        auto* record = cv::New<CharacterPlacedObjects>();
        record->characterId = id;
        record->characterRow = row;
        return record;
    }
    bool IsValid() const { return characterId != 0 && characterRow != nullptr; }
    CV_CLASS(CharacterPlacedObjects, System::Object, CV_NONSERIALIZED(characterId, characterRow));
};

class PlacedObjectManager final : public LazySingleton<PlacedObjectManager>
{
public:
    void Load() {}
    void Clear() {}
    CV_CLASS(PlacedObjectManager, LazySingleton<PlacedObjectManager>);
};
}  // namespace Game
