#pragma once
// The log of a battle against another player's units, in its least form until the battles that
// fill it are built: the opponent (name and code), the opponent's unit models, the logged values
// (an owner key, a value and a second value each) and the out list (the owner that put a unit out,
// then the unit's owner), with the stats per owner and the highest value that Recount derives.
//
//     Game::BattleLog* log = Game::BattleLog::get_Instance();
//     log->LogValue(ownerKey, 120, 0);
//     log->Recount();
//     int32_t best = log->get_MaxValue();
//
// AddHit appends a hit result of the battle's damage calculator (the battle's DamageResult, held
// as an object: the calculator sits above this layer) to the hits, which Reset empties; a null
// hit is not added.
//
// ReadResults reads a server's result list (an int32 count, then per entry the owner key as int64
// and the two values as int32; then an int32 count of out entries, two int64 keys each): a count
// beyond the bytes that remain, or below 0, is refused with a logged line and nothing changes.
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Common/Singleton.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class ResponseReader;

class BattleStats final : public System::Object
{
public:
    int32_t value = 0;
    int32_t secondValue = 0;
    int32_t count = 0;
    int32_t get_Value() const { return value; }
    int32_t get_Count() const { return count; }
    CV_CLASS(BattleStats, System::Object, CV_SERIALIZED(value, secondValue, count));
};

class BattleLogEntry final : public System::Object
{
public:
    int64_t owner = 0;
    int32_t value = 0;
    int32_t secondValue = 0;
    CV_CLASS(BattleLogEntry, System::Object, CV_SERIALIZED(owner, value, secondValue));
};

class BattleOutEntry final : public System::Object
{
public:
    int64_t firstKey = 0;
    int64_t secondKey = 0;
    CV_CLASS(BattleOutEntry, System::Object, CV_SERIALIZED(firstKey, secondKey));
};

class BattleLog final : public LazySingleton<BattleLog>
{
public:
    // The bytes one logged entry and one out entry take in a result list.
    static constexpr int32_t kEntryBytes = 16;
    static constexpr int32_t kOutBytes = 16;

    bool hasOpponent = false;
    cv::Str opponentName;
    cv::Str opponentCode;
    cv::List<CharacterUnitModel*>* opponentUnits = nullptr;
    cv::List<BattleLogEntry*>* entries = nullptr;
    cv::List<BattleOutEntry*>* outs = nullptr;
    cv::Dictionary<int64_t, BattleStats*>* stats = nullptr;
    cv::List<System::Object*>* hits = nullptr;
    int32_t maxValue = 0;

    BattleLog();
    void SetOpponent(cv::Str name, cv::Str code);
    void AddOpponentUnit(CharacterUnitModel* unit) { opponentUnits->Add(unit); }
    void LogValue(int64_t owner, int32_t value, int32_t secondValue);
    void LogOut(int64_t byOwner, int64_t outOwner);
    void AddHit(System::Object* hit)
    {
        if (hit != nullptr)
            hits->Add(hit);
    }
    cv::List<System::Object*>* get_Hits() const { return hits; }
    // False when a count does not fit the bytes that remain (logged; the log unchanged).
    bool ReadResults(ResponseReader* reader);
    // The stats per owner (value and second value summed, count = out entries the owner made)
    // and the highest value, from the logged entries.
    void Recount();
    // Forgets everything: opponent, units, entries, stats, hits.
    void Reset();

    int32_t get_MaxValue() const { return maxValue; }
    cv::List<CharacterUnitModel*>* get_OpponentUnits() const { return opponentUnits; }
    // The opponent's code in lower case; the empty text without an opponent.
    cv::Str GetOpponentCode() const;
    cv::Str GetOpponentName() const;
    BattleStats* GetUnitStats(int64_t owner) const;
    // 1 when an out entry has the owner as its second key, else 0.
    int32_t IsUnitOut(int64_t owner) const;

    CV_CLASS(BattleLog, LazySingleton<BattleLog>,
             CV_NONSERIALIZED(hasOpponent, opponentName, opponentCode, opponentUnits, entries, outs, stats, hits, maxValue));
};

void RegisterBattleLogClasses(cv::Image* image);
}  // namespace Game
