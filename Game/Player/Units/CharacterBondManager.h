#pragma once
// The player's bond with each character: its bond points, its stage value and three further values
// the server reports (1206), the unlocks of the five bond levels (ThresholdTableB rows 1-5), each
// of which applies the level's CharacterProfileTable reward, the stage bonus of a character's first
// stage value (CharacterStageTable rows 1-5), and the ranking answer of 1231.
//
//     auto* bonds = Game::CharacterBondManager::get_Instance();
//     bonds->SetBondPoints(100002, 2500);              // levels 1-3 reached: their rewards applied
//     float own = bonds->OwnBonus(100002)->GetByName(kindName);
//     bonds->RequestRanking(onSuccess, onError);     // 1231: the rank values and entries
//
// A reward names a CharacterTextTable row by its bonusKey: the total kind adds its amount to
// BondBonusTotal; otherwise the row's scope picks the bonus record raised under its bonusKind: the
// character's own, the party-wide one, or that of the element named by familyKey (codes 1-3 by the
// three element texts). Any other scope, element or kind name, and a reward key no row has, apply
// nothing. Bonus records are StatBlocks addressed by kind name (an unknown name changes nothing);
// they live here, as the roster keeps no bond records.
//
// Points only grow and are stored capped at the fifth threshold (MaxBond); a level applies when
// the new, uncapped points reach its threshold and the points before were below it, so a level
// applies once. The thresholds and stage bounds are read when the manager is made: a row the
// tables lack (only a patch can remove one) is logged and its threshold or stage is unreachable.
// ClearBondAndStage (the profile's reset) empties the points, the stage values, the total and the
// bonus records they raised, so that the next 1206 applies them afresh. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Server/Records/DataResponseRecords.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class CharacterBondManager final : public Singleton<CharacterBondManager>
{
public:
    static constexpr int32_t kLevels = 5;
    // A threshold or stage bound the tables lack: never reached.
    static constexpr int32_t kUnreachable = INT32_MAX;
    // The server parameter that lets a character's first stage value add its stage's bonus.
    static constexpr char16_t StageBonusSwitch[] = u"bond_count_bonus";
    // The shown bond level: a label text per level 0-4, the sprite of a level (the prefix and the
    // level index) and the sprite of a character without points.
    static constexpr char16_t LevelKeyPrefix[] = u"bond_rank_";
    static constexpr char16_t SpritePrefix[] = u"bond_icon_";
    static constexpr char16_t NoBondSprite[] = u"bond_icon_none";

    cv::Array<int32_t>* LevelThresholds = nullptr;
    cv::Array<int32_t>* StageUpperBounds = nullptr;
    int32_t MaxBond = 0;
    cv::Dictionary<int32_t, int32_t>* BondPoints = nullptr;
    cv::Dictionary<int32_t, int32_t>* StageValues = nullptr;
    cv::Dictionary<int32_t, int32_t>* ValuesC = nullptr;
    cv::Dictionary<int32_t, int32_t>* ValuesD = nullptr;
    cv::Dictionary<int32_t, int32_t>* ValuesE = nullptr;
    int32_t BondBonusTotal = 0;
    int32_t RankValueA = 0;
    int32_t RankValueB = 0;
    // The 1231 entries (Response1231Entry records; held as their base class, which the player's
    // registration has described before this class).
    cv::List<ServerRecord*>* RankEntries = nullptr;
    int32_t ListSetting = 1;
    cv::Dictionary<int32_t, StatBlock*>* ownBonus = nullptr;
    StatBlock* partyBonus = nullptr;
    cv::Array<StatBlock*>* elementBonus = nullptr;

    CharacterBondManager();

    // Per entry in order: its bond points, its stage value and its sixth to eighth values.
    void ApplyCharacterList(cv::List<Response1206Entry*>* entries);
    // Nothing when the stored points are at least the new ones. Otherwise min(points, MaxBond) is
    // stored and every level whose threshold the new points reach and the old ones did not applies
    // its reward. The stored points (0 for a character without a profile row, whose points are
    // stored and who gets nothing).
    int32_t SetBondPoints(int32_t characterId, int32_t points);
    // A character with a stage value takes the new one. A new one is stored with its stage (the
    // first of stages 1-5 whose bounds hold it, else stage 5), whose bonus amount goes into the
    // character's own record under its bonus name while the server parameter StageBonusSwitch is
    // above 0 (default 0).
    void SetStageValue(int32_t characterId, int32_t value);
    void SetOrInitStageValue(int32_t characterId, int32_t value);
    // A character's stage value as a hire's answer reports it: SetStageValue only when the value is
    // above the stored one (0 for a character without one). SetBondPoints raises the bond points
    // the same way.
    void RaiseStageValue(int32_t characterId, int32_t value);
    void SetValueC(int32_t characterId, int32_t value) { ValuesC->set_Item(characterId, value); }
    void SetValueD(int32_t characterId, int32_t value) { ValuesD->set_Item(characterId, value); }
    void SetValueE(int32_t characterId, int32_t value) { ValuesE->set_Item(characterId, value); }
    int32_t GetBondPoints(int32_t characterId) const;
    int32_t GetStageValue(int32_t characterId) const;
    int32_t GetValueC(int32_t characterId) const;
    int32_t GetValueD(int32_t characterId) const;
    void ClearBondAndStage();

    // 0 without points; else the first reachable threshold above the points, or the points when
    // every reachable one is reached.
    int32_t GetNextThreshold(int32_t characterId) const;
    // The largest level index 0-4 whose thresholds up to it are all reached; 0 below the second.
    int32_t GetLevelIndex(int32_t points) const;
    cv::Str GetLevelSpriteName(int32_t points) const;
    // The label gets the level's text (level 0's without points); a live sprite the level's sprite
    // (NoBondSprite without points). Through the UI's widget hooks.
    void ShowBond(int32_t characterId, System::Object* label, System::Object* sprite) const;

    void SetRankValues(int32_t a, int32_t b)
    {
        RankValueA = a;
        RankValueB = b;
    }
    int32_t GetRankValueA() const { return RankValueA; }
    int32_t GetRankValueB() const { return RankValueB; }
    // A null list is kept as an empty one.
    void SetRankEntries(cv::List<Response1231Entry*>* entries);
    int32_t GetRankEntryCount() const { return RankEntries->get_Count(); }
    // Null for an index outside the entries.
    Response1231Entry* GetRankEntry(int32_t index) const;
    int32_t GetListSetting() const { return ListSetting; }

    // 1231 (0 under the shared key) and 1232 (0 and the character id), tracked, through the gate;
    // their answers go to SetRankValues/SetRankEntries and SetOrInitStageValue. The request
    // layer's answer: false when it could not send now (a tracked request then waits in its
    // pending table to be sent again).
    bool RequestRanking(RequestListener* onSuccess, RequestListener* onError);
    bool RequestCharacterStage(int32_t characterId, RequestListener* onSuccess, RequestListener* onError);

    // The character's own record (made on first use), the party-wide one, an element's (code 1-3;
    // null for any other code).
    StatBlock* OwnBonus(int32_t characterId);
    StatBlock* PartyBonus() { return partyBonus; }
    StatBlock* ElementBonus(int32_t elementCode);
    // The element code of an element text: 1-3 for the three element texts, 0 otherwise.
    static int32_t ElementCode(cv::Str elementKey);

    CV_CLASS(CharacterBondManager, Singleton<CharacterBondManager>,
             CV_NONSERIALIZED(LevelThresholds, StageUpperBounds, MaxBond, BondPoints, StageValues, ValuesC, ValuesD,
                              ValuesE, BondBonusTotal, RankValueA, RankValueB, RankEntries, ListSetting, ownBonus,
                              partyBonus, elementBonus));

private:
    void ApplyText(int32_t characterId, cv::Str textKey, int32_t amount);
};
}  // namespace Game
