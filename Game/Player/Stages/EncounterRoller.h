#pragma once
// The random-encounter roller of a stage walk: a chance in percent per step, read from the game's
// tuning values when the stage starts (Load: kChanceKey, default 0, so a stage without the value
// has no encounters), a roll per walked step, and the encounter routine the walk starts when a roll
// succeeds. While that routine runs every roll fails, so one encounter cannot start a second.
//
//     auto* roller = cv::New<Game::EncounterRoller>();
//     roller->Load();
//     if (roller->Roll(1)) controller->StartCoroutine(roller->CreateEncounterRoutine(onEncounter));
//
// The routine waits one frame, runs the encounter callback (the play's battle entry; none: nothing)
// and ends; encounters counts the ones that began. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class EncounterRoller final : public System::Object
{
public:
    static constexpr char16_t kChanceKey[] = u"field_encounter_percent";
    using Callback = cv::Delegate<void()>;

    int32_t chancePercent = 0;
    bool running = false;
    int32_t encounters = 0;

    // The chance per step from the tuning values (below 0 counts as 0, above 100 as 100).
    void Load();
    // One roll for the steps walked: false while an encounter runs or without a chance; else the
    // chance (times the steps, at most 100 percent) decides.
    bool Roll(int32_t steps);
    // The encounter: marked running at once, the callback after one frame.
    System::Collections::IEnumerator* CreateEncounterRoutine(Callback* onEncounter);

    CV_CLASS(EncounterRoller, System::Object, CV_NONSERIALIZED(chancePercent, running, encounters));

private:
    cv::Coroutine EncounterSteps(Callback* onEncounter);
};
}  // namespace Game
