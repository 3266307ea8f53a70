/*
 * Turns the bond points and stage values the server reports into stat bonuses, and keeps the
 * ranking answer. The setters compare a reported value with the stored one, look up the master
 * rows and add the amounts to the own, party or element records or to the total. The stored values
 * thus double as the record of what has been applied, so they and the bonuses have to be cleared
 * together. Thresholds and upper stage bounds are copied in the constructor, and the later checks
 * use those copies.
 */
#include "Game/Player/Units/CharacterBondManager.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Player/Links/GameUi.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Messages/ServerRecordList.h"
#include "Game/Server/Messages/WireKeys.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
// A missing key reads as 0, the same as a stored 0; code that needs the difference asks the
// dictionary itself.
int32_t BondValueOf(cv::Dictionary<int32_t, int32_t>* map, int32_t key)
{
    int32_t value = 0;
    map->TryGetValue(key, value);
    return value;
}

// Adds to the present value, so a repeated call counts the amount twice; the setters make sure a
// reward comes through once. A null record, which ElementBonus gives for an unknown code, is
// passed over.
void RaiseBonus(StatBlock* record, cv::Str kind, int32_t amount)
{
    if (record != nullptr)
        record->SetByName(kind, record->GetByName(kind) + static_cast<float>(amount));
}

// The 1231 and 1232 requests' first value, under the shared key.
ParamBag* BondRequest()
{
    auto* bag = cv::New<ParamBag>();
    bag->Set(CV_LIT(WireKeys::mainArg), cv::BoxValue<int32_t>(0));
    return bag;
}
}  // namespace

CharacterBondManager::CharacterBondManager()
    : LevelThresholds(cv::Array<int32_t>::New(kLevels)),
      StageUpperBounds(cv::Array<int32_t>::New(kLevels)),
      BondPoints(cv::New<cv::Dictionary<int32_t, int32_t>>()),
      StageValues(cv::New<cv::Dictionary<int32_t, int32_t>>()),
      ValuesC(cv::New<cv::Dictionary<int32_t, int32_t>>()),
      ValuesD(cv::New<cv::Dictionary<int32_t, int32_t>>()),
      ValuesE(cv::New<cv::Dictionary<int32_t, int32_t>>()),
      RankEntries(cv::New<cv::List<ServerRecord*>>()),
      ownBonus(cv::New<cv::Dictionary<int32_t, StatBlock*>>()),
      partyBonus(cv::New<StatBlock>()),
      elementBonus(cv::Array<StatBlock*>::New(3))
{
    // The new array holds only nulls, and ElementBonus hands its entries out as they are.
    for (StatBlock*& element : *elementBonus)
        element = cv::New<StatBlock>();
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    for (int32_t i = 0; i < kLevels; ++i)
    {
        // Rows are numbered from 1 and the arrays from 0, so row 3 lands at index 2.
        ThresholdRecordB* threshold = data->get_ThresholdTableB()->GetByNumber(i + 1);
        (*LevelThresholds)[i] = threshold != nullptr ? threshold->points : kUnreachable;
        if (threshold == nullptr)
            GameLog::Error(cv::Format(
                CV_LIT(u"The bond thresholds lack row {0}; bond level {0} cannot be reached"), i + 1));
        CharacterStageRecord* stage = data->get_CharacterStageTable()->GetByNumber(i + 1);
        (*StageUpperBounds)[i] = stage != nullptr ? stage->countMax : kUnreachable;
        if (stage == nullptr)
            GameLog::Error(cv::Format(
                CV_LIT(u"The character stages lack row {0}; no stage value takes stage {0}"), i + 1));
    }
    // Without row 5 this is kUnreachable, and points are then stored uncapped.
    MaxBond = (*LevelThresholds)[kLevels - 1];
}

void CharacterBondManager::ApplyCharacterList(cv::List<Response1206Entry*>* entries)
{
    if (entries == nullptr)
        cv::ThrowNullReference();
    for (Response1206Entry* entry : *entries)
    {
        if (entry == nullptr)
            continue;
        // The first two setters weigh the value against what is stored, so receiving the same list
        // again adds no bonus twice; the other three simply overwrite.
        SetBondPoints(entry->CharacterId, entry->BondPoints);
        SetStageValue(entry->CharacterId, entry->StageValue);
        SetValueC(entry->CharacterId, entry->Value6);
        SetValueD(entry->CharacterId, entry->Value7);
        SetValueE(entry->CharacterId, entry->BandId);
    }
}

// With thresholds 10, 20, 30, 40 and 50, going from 15 to 35 stores 35 and applies levels 2 and 3.
// A following 70 stores 50 and applies levels 4 and 5. Another 70 passes the first check, as 50 is
// below it, but crosses no threshold.
int32_t CharacterBondManager::SetBondPoints(int32_t characterId, int32_t points)
{
    int32_t old = 0;
    const bool known = BondPoints->TryGetValue(characterId, old);
    if (known && old >= points)
        return old;
    const int32_t stored = points < MaxBond ? points : MaxBond;
    BondPoints->set_Item(characterId, stored);
    CharacterProfileRecord* profile = MasterDataRegistry::get_Instance()->get_CharacterProfileTable()->Find(
        [characterId](CharacterProfileRecord* r) { return r->characterId == characterId; });
    if (profile == nullptr)
        return 0;
    const cv::Str keys[] = {profile->rewardKey1, profile->rewardKey2, profile->rewardKey3, profile->rewardKey4,
                            profile->rewardKey5};
    const int32_t amounts[] = {profile->rewardAmount1, profile->rewardAmount2, profile->rewardAmount3,
                               profile->rewardAmount4, profile->rewardAmount5};
    for (int32_t i = 0; i < kLevels; ++i)
    {
        const int32_t threshold = (*LevelThresholds)[i];
        // Points of INT32_MAX would equal the kUnreachable mark, so a lacking row has to be ruled
        // out by name.
        if (threshold != kUnreachable && old < threshold && threshold <= points)
            ApplyText(characterId, keys[i], amounts[i]);
    }
    return stored;
}

void CharacterBondManager::ApplyText(int32_t characterId, cv::Str textKey, int32_t amount)
{
    CharacterTextRecord* text = MasterDataRegistry::get_Instance()->get_CharacterTextTable()->Find(
        [&](CharacterTextRecord* r) { return r->bonusKey == textKey; });
    if (text == nullptr)
        return;
    // Tested before the scope, so a row of the total kind counts whatever its scope says.
    if (text->bonusKind == RowText(&MasterTexts::kBondTotal))
    {
        // Wraps like the 32-bit total it is, rather than overflowing.
        BondBonusTotal = static_cast<int32_t>(static_cast<uint32_t>(BondBonusTotal) + static_cast<uint32_t>(amount));
        return;
    }
    if (text->scope == RowText(&MasterTexts::kScopeOwn))
        RaiseBonus(OwnBonus(characterId), text->bonusKind, amount);
    else if (text->scope == RowText(&MasterTexts::kScopeGlobal))
        RaiseBonus(partyBonus, text->bonusKind, amount);
    else if (text->scope == RowText(&MasterTexts::kScopeFamily))
        RaiseBonus(ElementBonus(ElementCode(text->familyKey)), text->bonusKind, amount);
}

// The bonus hangs on the first value alone: if 3 arrives and later 8, the stored value becomes 8
// but the bonus stays that of the stage holding 3, until ClearBondAndStage.
void CharacterBondManager::SetStageValue(int32_t characterId, int32_t value)
{
    if (StageValues->ContainsKey(characterId))
    {
        StageValues->set_Item(characterId, value);
        return;
    }
    StageValues->set_Item(characterId, value);
    CharacterStageTable* stages = MasterDataRegistry::get_Instance()->get_CharacterStageTable();
    CharacterStageRecord* stage = nullptr;
    for (int32_t i = 0; i < kLevels && stage == nullptr; ++i)
    {
        CharacterStageRecord* row = stages->GetByNumber(i + 1);
        // Both bounds are inclusive, and where two stages overlap the lower number wins.
        if (row != nullptr && (row->countMin <= value && value <= (*StageUpperBounds)[i]))
            stage = row;
    }
    // Stage 5 takes whatever no stage holds, including a value below the first stage or in a gap
    // between two.
    if (stage == nullptr)
        stage = stages->GetByNumber(kLevels);
    // The value is already stored at this point, so turning the parameter on later brings this
    // character no bonus until the stage values are cleared and reported again.
    if (stage != nullptr && ModelTable::get_Instance()->GetInt(CV_LIT(StageBonusSwitch), 0) > 0)
        RaiseBonus(OwnBonus(characterId), stage->bonusKind, stage->bonusAmount);
}

// A reported 0 for a character without a value stores nothing, so its first stage bonus is still
// to come.
void CharacterBondManager::RaiseStageValue(int32_t characterId, int32_t value)
{
    if (value > GetStageValue(characterId))
        SetStageValue(characterId, value);
}

void CharacterBondManager::SetOrInitStageValue(int32_t characterId, int32_t value)
{
    if (StageValues->ContainsKey(characterId))
        StageValues->set_Item(characterId, value);
    else
        SetStageValue(characterId, value);
}

int32_t CharacterBondManager::GetBondPoints(int32_t characterId) const { return BondValueOf(BondPoints, characterId); }
int32_t CharacterBondManager::GetStageValue(int32_t characterId) const { return BondValueOf(StageValues, characterId); }
int32_t CharacterBondManager::GetValueC(int32_t characterId) const { return BondValueOf(ValuesC, characterId); }
int32_t CharacterBondManager::GetValueD(int32_t characterId) const { return BondValueOf(ValuesD, characterId); }

// Clearing only the points would let the next list add every reward again; clearing only the
// bonuses would lose them, as the levels would count as applied. The own records are dropped, so a
// pointer from an earlier OwnBonus call no longer receives bonuses, while the party and element
// records are emptied in place and stay in use.
void CharacterBondManager::ClearBondAndStage()
{
    BondPoints->Clear();
    StageValues->Clear();
    BondBonusTotal = 0;
    ownBonus->Clear();
    partyBonus->Clear();
    for (StatBlock* element : *elementBonus)
        element->Clear();
}

// With thresholds 10 to 50 in steps of 10, 25 points give 30, and 50 points give 50 itself.
int32_t CharacterBondManager::GetNextThreshold(int32_t characterId) const
{
    int32_t points = 0;
    if (!BondPoints->TryGetValue(characterId, points))
        return 0;
    for (int32_t threshold : *LevelThresholds)
        if (threshold != kUnreachable && threshold > points)
            return threshold;
    return points;
}

// Stops at the first threshold not reached. With thresholds 10, 20 and 30, 25 points give index 1,
// while 5 and 10 points both give 0.
int32_t CharacterBondManager::GetLevelIndex(int32_t points) const
{
    int32_t index = 0;
    for (int32_t i = 0; i < kLevels && (*LevelThresholds)[i] <= points; ++i)
        index = i;
    return index;
}

cv::Str CharacterBondManager::GetLevelSpriteName(int32_t points) const
{
    return cv::Concat({CV_LIT(SpritePrefix), cv::DecimalText(GetLevelIndex(points))});
}

// Whether the character is known matters, not the number: stored points of 0 show the level 0
// sprite, no stored points the NoBondSprite. The label reads the same in both cases.
void CharacterBondManager::ShowBond(int32_t characterId, System::Object* label, System::Object* sprite) const
{
    int32_t points = 0;
    const bool known = BondPoints->TryGetValue(characterId, points);
    const int32_t level = known ? GetLevelIndex(points) : 0;
    GameUi::SetLabelText(label, Localization::Get(cv::Concat({CV_LIT(LevelKeyPrefix), cv::DecimalText(level)})));
    if (GameUi::IsWidgetAlive(sprite))
        GameUi::SetSpriteName(sprite, known ? GetLevelSpriteName(points) : cv::Str(CV_LIT(NoBondSprite)));
}

// The entries are copied one by one because a list of the derived type is not a list of its base.
// A fresh list also leaves one handed out earlier unchanged.
void CharacterBondManager::SetRankEntries(cv::List<Response1231Entry*>* entries)
{
    RankEntries = cv::New<cv::List<ServerRecord*>>();
    if (entries != nullptr)
        for (Response1231Entry* entry : *entries)
            RankEntries->Add(entry);
}

Response1231Entry* CharacterBondManager::GetRankEntry(int32_t index) const
{
    return index >= 0 && index < RankEntries->get_Count() ? cv::Cast<Response1231Entry>((*RankEntries)[index]) : nullptr;
}

bool CharacterBondManager::RequestRanking(RequestListener* onSuccess, RequestListener* onError)
{
    return ServerCallGate::Send(1231, BondRequest(), true, ServerResultHandlers::DefaultHandler(1231), onSuccess,
                                onError, nullptr);
}

bool CharacterBondManager::RequestCharacterStage(int32_t characterId, RequestListener* onSuccess,
                                                 RequestListener* onError)
{
    ParamBag* bag = BondRequest();
    bag->Set(CV_LIT(WireKeys::selectA), cv::BoxValue<int32_t>(characterId));
    return ServerCallGate::Send(1232, bag, true, ServerResultHandlers::DefaultHandler(1232), onSuccess, onError,
                                nullptr);
}

StatBlock* CharacterBondManager::OwnBonus(int32_t characterId)
{
    StatBlock* record = nullptr;
    if (!ownBonus->TryGetValue(characterId, record))
    {
        record = cv::New<StatBlock>();
        // Stored at once so that later bonuses reach the same record; merely asking for a
        // character's bonus therefore adds an entry.
        ownBonus->set_Item(characterId, record);
    }
    return record;
}

StatBlock* CharacterBondManager::ElementBonus(int32_t elementCode)
{
    return elementCode >= 1 && elementCode <= 3 ? (*elementBonus)[elementCode - 1] : nullptr;
}

int32_t CharacterBondManager::ElementCode(cv::Str elementKey)
{
    if (elementKey.IsNull())
        return 0;
    // The order has to match elementBonus: kFamily2 gives code 2, which ElementBonus finds at
    // index 1.
    const System::String* elements[] = {&MasterTexts::kFamily1, &MasterTexts::kFamily2, &MasterTexts::kFamily3};
    for (int32_t code = 1; code <= 3; ++code)
        if (elementKey == RowText(elements[code - 1]))
            return code;
    return 0;
}

// The rank values and entries, both only when the list is there.
void ServerResultHandlers::OnResult1231(int32_t, RequestCallbacks* request)
{
    GuardedResult(1231, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        ResultReader::Int(answer, CV_LIT(u"mainArg"));
        const int32_t a = ResultReader::Int(answer, CV_LIT(u"pairA"));
        const int32_t b = ResultReader::Int(answer, CV_LIT(u"pairB"));
        cv::List<ServerRecord*>* records = ServerRecords::Of(ResultReader::List(answer, CV_LIT(u"f1231a")));
        // Leaves before the manager is touched, so an answer without the list keeps the previous
        // rank values and entries.
        if (records == nullptr)
            return;
        auto* entries = cv::New<cv::List<Response1231Entry*>>();
        for (ServerRecord* record : *records)
            entries->Add(cv::Cast<Response1231Entry>(record));
        CharacterBondManager* bonds = CharacterBondManager::get_Instance();
        bonds->SetRankValues(a, b);
        bonds->SetRankEntries(entries);
    });
}

// One character's stage value.
void ServerResultHandlers::OnResult1232(int32_t, RequestCallbacks* request)
{
    GuardedResult(1232, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        ResultReader::Int(answer, CV_LIT(u"mainArg"));
        const int32_t characterId = ResultReader::Int(answer, CV_LIT(u"selectA"));
        const int32_t value = ResultReader::Int(answer, CV_LIT(u"f1232a"));
        // Unlike RaiseStageValue, this takes a lower value too, so the answer replaces whatever
        // was stored.
        CharacterBondManager::get_Instance()->SetOrInitStageValue(characterId, value);
    });
}
}  // namespace Game
