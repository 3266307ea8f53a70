#pragma once
// The step mission panel's rules, apart from its scene objects: the step shown for the reached
// step the server answered, and the status and progress that step shows. The server's reached
// step runs from 1 to one past the step count (every step done); the shown step is capped at the
// step count. Main thread only.
//
//     int32_t shown = Game::StepMissionRules::ShownStep(reached, stepCount);
//     Game::StepMissionRules::Status status = Game::StepMissionRules::StatusOf(shown, reached, state, progress, target);
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class StepMissionRules final
{
public:
    static constexpr int32_t kPopupId = 89;
    static constexpr int32_t kProgressRequest = 1230;
    // The manager's states: running, reward ready, no progress record.
    static constexpr int32_t kRunning = 0, kRewardReady = 1, kNoProgress = 2;

    enum class Look : int32_t { InProgress, RewardReady, Cleared };
    struct Status
    {
        Look look;
        // The progress label's two numbers.
        int32_t shownProgress;
        int32_t target;
    };

    // The step shown for the reached step: capped at the step count, at least 1. A reached step
    // the answer puts outside 1 to one past the count (no such step in the table) is logged and
    // bounded the same way.
    static int32_t ShownStep(int32_t reached, int32_t stepCount);
    // The shown step's status: while it is the reached step, in progress (state 0) or reward ready
    // with the progress value against the target; once every step is reached, cleared with a full
    // progress.
    static Status StatusOf(int32_t shown, int32_t reached, int32_t state, int32_t progress, int32_t target);

    // The go button's destinations: 0 popup 28; 1 the main areas in popup 5 (online, after the
    // party-order check); 2 popup 6; 3 the popup manager's third value; 4 popup 23 with 3; 5 popup
    // 23 with 1; 6 popup 5 on the area the step targets. A step's destination key names one.
    static constexpr int32_t kNoDestination = -1, kAreaDestination = 6;
    // The thirteen destination keys, the same texts the step rows name (MasterTexts), and where
    // each leads: four to popup 28, four to the main areas, one each to destinations 2 to 6.
    struct Destination
    {
        const System::String* key;
        int32_t destination;
    };
    static constexpr Destination kDestinations[] = {
        {&MasterTexts::kGoSummon, 0}, {&MasterTexts::kGoShop, 0},    {&MasterTexts::kGoFeature, 0},
        {&MasterTexts::kGoFriend, 0}, {&MasterTexts::kGoQuest, 1},   {&MasterTexts::kGoArena, 1},
        {&MasterTexts::kGoLevel, 1},  {&MasterTexts::kGoSkill, 1},   {&MasterTexts::kGoEquip, 2},
        {&MasterTexts::kGoCombine, 3}, {&MasterTexts::kGoUpgrade, 4}, {&MasterTexts::kGoParty, 5},
        {&MasterTexts::kGoArea, kAreaDestination},
    };
    // The destination a step's key names; kNoDestination for a null key or one outside the table.
    static int32_t DestinationOf(cv::Str key);
    // The area select list's index of the area a step targets (the list's rows start at area 1).
    static int32_t AreaListIndex(int32_t areaNumber) { return areaNumber - 1; }
};
}  // namespace Game
