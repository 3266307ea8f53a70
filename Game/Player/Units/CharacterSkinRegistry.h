#pragma once
// The player's skins: the owned entries from the server, the worn CharacterPresetTable rows, and
// the bonus entries of global-scope skins grouped by code (0 for the skins' own bonus kind, 1 for
// any other). A worn skin gives its character's units the skin's asset name (while its owned entry
// is marked worn), category and variant (while the player owns it).
//
//     auto* skins = Game::CharacterSkinRegistry::get_Instance();
//     skins->Load(serverEntries);
//     skins->Wear(unit->ownerReference, character->nameKey, 140005);   // request 1304 {13, owner, entry, 1}
//
// Wearing needs an owned entry of the skin row with that character key and id (else false,
// nothing changed); a skin already worn sends nothing. Taking off clears every owned skin of the
// character and reports each with request 1304 and 0; rows of the character the player does not
// own are passed over (false when the character has no owned skin at all). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class CharacterPresetRecord;

class SkinEntry final : public System::Object
{
public:
    int32_t entryNumber = 0, skinId = 0, worn = 0;
    CV_CLASS(SkinEntry, System::Object, CV_SERIALIZED(entryNumber, skinId, worn));
};

class SkinBonusEntry final : public System::Object
{
public:
    int32_t skinId = 0;
    cv::Str kind = cv::EmptyString();
    int32_t amount = 0;
    CV_CLASS(SkinBonusEntry, System::Object, CV_SERIALIZED(skinId, kind, amount));
};

class CharacterSkinRegistry final : public LazySingleton<CharacterSkinRegistry>
{
public:
    static constexpr int32_t kWearRequest = 1304;

    cv::List<SkinEntry*>* owned = nullptr;
    cv::List<CharacterPresetRecord*>* worn = nullptr;
    cv::Array<cv::List<SkinBonusEntry*>*>* bonuses = nullptr;
    // The second skin list: character id -> skin id, for the flagged unit models (units shown with a
    // skin that is not the player's own choice).
    cv::Dictionary<int32_t, int32_t>* flaggedSkins = nullptr;

    CharacterSkinRegistry();
    // Replaces the owned entries by the server's list: an entry whose skin id has no row is skipped.
    void Load(cv::List<SkinEntry*>* entries);
    // A skin obtained in play: an owned entry, not worn.
    void AddOwned(int32_t entryNumber, int32_t skinId);
    bool Wear(cv::Str ownerReference, cv::Str characterKey, int32_t skinId);
    bool TakeOff(cv::Str ownerReference, cv::Str characterKey);

    // The owned entry of a skin id; null when the player does not own it.
    SkinEntry* OwnedEntry(int32_t skinId);
    // The worn skin of the character key; null when none.
    CharacterPresetRecord* WornSkin(cv::Str characterKey);
    // The worn skin's assetKey when its owned entry is marked worn, else the empty text.
    cv::Str GetSkinAssetName(cv::Str characterKey);
    // The bonus entries of a code (0 or 1); null for any other code.
    cv::List<SkinBonusEntry*>* Bonuses(int32_t code);
    // The regenerating points' maximum: the tunable "skin_points_base" (default 5) plus the
    // code-0 bonus amounts, cut toward zero.
    int32_t PointsMaximum();
    // The skin row of the second list for a character id; null when it has none or the row is gone.
    CharacterPresetRecord* FlaggedSkin(int32_t characterId);

private:
    void Own(SkinEntry* entry, CharacterPresetRecord* row);
    bool Report(cv::Str ownerReference, SkinEntry* entry, int32_t wornFlag);

public:
    CV_CLASS(CharacterSkinRegistry, LazySingleton<CharacterSkinRegistry>, CV_NONSERIALIZED(owned, worn, bonuses, flaggedSkins));
};
}  // namespace Game
