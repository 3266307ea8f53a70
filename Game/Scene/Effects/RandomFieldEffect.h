#pragma once
// A field effect that may start when a battle's turn begins: the play controller asks its own
// chance check and, when it passes on a stage of kind 1, starts its coroutine on itself.
//
//     if (effect->CheckChance()) controller->StartCoroutine(effect->CreateRoutine());
//
// Least form until the in-scene effects are built (their own work replaces this): the chance is
// chancePercent (a scene setting, 0 to 100; 0, the default, never passes) rolled through the
// game's rolls (RandomUtil::ChancePercent); the routine records its run (runs) and ends after one
// frame, showing nothing. Checks are counted (checks). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class RandomFieldEffect final : public VexraEngine::MonoBehaviour
{
public:
    int32_t chancePercent = 0;
    int32_t checks = 0;
    int32_t runs = 0;
    bool CheckChance();
    System::Collections::IEnumerator* CreateRoutine();
    CV_CLASS(RandomFieldEffect, VexraEngine::MonoBehaviour, CV_SERIALIZED(chancePercent), CV_NONSERIALIZED(checks, runs));

private:
    cv::Coroutine Run();
};
}  // namespace Game
