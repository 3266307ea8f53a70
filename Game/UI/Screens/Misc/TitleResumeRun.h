#pragma once
// A scripted run's way back into a play in progress from the title (Tools/LoopbackServer's battle
// scene run). The title's copy carries it beside the session: at the first began touch, once the
// session's start-up answers are in (waited for as TouchSceneChange does), it stands in for a
// player who left a stage unfinished: the session's account kind (1 when it has none), the
// profile loaded with the player's id and state code 1 (a standard play), the game data container
// set up, the player and a party of four at level 10 as the area select's run sets them up
// (AreaEnterRun::SetUpPlayer), the area run started from `runRecord` (the record a start's answer carries, as the area
// select takes it, its double quotes written as single ones: the scene text's strings hold none)
// for area `areaNumber`; then the flow leaves the title as its own touch would
// (GameSceneManager::ProceedFromTitle), which picks the scene of a play in progress. It logs
// "TitleResumeRun: ..." with the run it started and the scene the title goes to. Main thread only.
//
//     Resume
//     + Game.TitleResumeRun areaNumber=4 runRecord="{'areaNo':4,'stageNo':5,...}"
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class TitleResumeRun final : public VexraEngine::MonoBehaviour
{
public:
    int32_t areaNumber = 0;
    cv::Str runRecord = cv::EmptyString();
    bool proceeded = false;

    void Update();
    CV_CLASS(TitleResumeRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(areaNumber, runRecord), CV_NONSERIALIZED(proceeded),
             CV_METHODS(Update));

private:
    void Proceed();
};
}  // namespace Game
