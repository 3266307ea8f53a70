#pragma once
// The saved and server records of a run's rule stop, written as JSON with their field names as
// members: the rule progress (ids and texts of what was rolled), the data records of the bonus,
// level and event entries and of a goal's parts, and the two small records of a battle entry
// selection.
//
//     auto* progress = cv::New<Game::StageRuleProgress>();
//     cv::Str text = Game::JsonUtil::Serialize(progress);
//     // {"ruleId":0,"eventId":0,"goalId":0,"ruleText":"","eventText":"","goalText":""}
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
// The ids of a rolled rule, event and goal (0 = none) and the JSON texts of what was rolled (the
// bonus or level entries, the event entries, the goal's part).
class StageRuleProgress final : public System::Object
{
public:
    int32_t ruleId = 0, eventId = 0, goalId = 0;
    cv::Str ruleText = cv::EmptyString();
    cv::Str eventText = cv::EmptyString();
    cv::Str goalText = cv::EmptyString();

    // Every id 0 and every text empty.
    void Reset()
    {
        ruleId = eventId = goalId = 0;
        ruleText = eventText = goalText = cv::EmptyString();
    }
    CV_CLASS(StageRuleProgress, System::Object,
             CV_SERIALIZED(ruleId, eventId, goalId, ruleText, eventText, goalText));
};

// One entry of a level set: the level row and the three values rolled from its ranges.
class RuleLevelData final : public System::Object
{
public:
    int32_t levelRowId = 0, value1 = 0, value2 = 0, value3 = 1, value4 = 0;
    CV_CLASS(RuleLevelData, System::Object, CV_SERIALIZED(levelRowId, value1, value2, value3, value4));
};

// One entry of a bonus set: the bonus row, its reward, the uid of the equipment piece made for it
// (0 for none) and the saved roll of that piece.
class RuleBonusData final : public System::Object
{
public:
    int32_t bonusRowId = 0, rewardKind = 0, rewardId = 0, amount = 0;
    int64_t itemUid = 0;
    cv::Str itemText = cv::EmptyString();
    int32_t value1 = 0;
    CV_CLASS(RuleBonusData, System::Object,
             CV_SERIALIZED(bonusRowId, rewardKind, rewardId, amount, itemUid, itemText, value1));
};

// One guest unit of a rule event: the event row, the value rolled for it, and the unit (uid,
// character id, level band and rolled level value).
class RuleEventData final : public System::Object
{
public:
    int32_t eventRowId = 0, value1 = 0, value2 = 0;
    int64_t unitUid = 0;
    int32_t unitId = 0, levelBandId = 0, levelValue = 0;
    CV_CLASS(RuleEventData, System::Object,
             CV_SERIALIZED(eventRowId, value1, value2, unitUid, unitId, levelBandId, levelValue));
};

// One reward target of a goal of the target kind.
class GoalTargetData final : public System::Object
{
public:
    int32_t goalRowId = 0, rewardKind = 0, rewardId = 0, amount = 0, value1 = 0;
    CV_CLASS(GoalTargetData, System::Object, CV_SERIALIZED(goalRowId, rewardKind, rewardId, amount, value1));
};

// The counter of a goal of the first counter kind.
class GoalCounterData final : public System::Object
{
public:
    int32_t goalRowId = 0, value1 = 0;
    CV_CLASS(GoalCounterData, System::Object, CV_SERIALIZED(goalRowId, value1));
};

// The counter of a goal of the second counter kind.
class GoalCounterDataB final : public System::Object
{
public:
    int32_t goalRowId = 0, value1 = 0;
    CV_CLASS(GoalCounterDataB, System::Object, CV_SERIALIZED(goalRowId, value1));
};

// Two ints; a new pair is (-1, 0), -1 meaning no position.
class IntPair final : public System::Object
{
public:
    int32_t first = -1, second = 0;
    CV_CLASS(IntPair, System::Object, CV_SERIALIZED(first, second));
};

// What a battle entry is for: a kind, the target record, a text and an int.
class EntryTarget final : public System::Object
{
public:
    int32_t kind = 0;
    System::Object* record = nullptr;
    cv::Str text;
    int32_t value = 0;
    CV_CLASS(EntryTarget, System::Object, CV_NONSERIALIZED(kind, record, text, value));
};
}  // namespace Game
