#pragma once
// A scene behaviour for the scripted run of the dialogue presenter (popup 4) on a test screen. At
// its start it makes the scene manager and a new profile named `playerName` (a name holding the
// kit's markup shows literally). Key 1 (49) plays the story script resource `scriptPath` through
// popup 4's script opener; its finish closes popup 4. Keys 2, 3 and 4 (50 to 52) open one message
// with a left speaker and the scores 85, 0 and -1. Each frame it logs what settled: the shown
// panel's page once typed ("DialogueRun: DialogueBox "text" name "plate""), a script line's report,
// the result panel once its count ended ("DialogueRun: score 85 rank ...") and the popup's
// closing. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class DialogueRun final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str scriptPath = cv::Str("Dialogue/Scripts/story");
    cv::Str playerName = cv::Str("[ff0000]Eve[-]");
    cv::Str portraitPath = cv::Str("Dialogue/Portraits/ren");
    cv::Str lastPage = cv::EmptyString();
    cv::Str lastResult = cv::EmptyString();
    bool wasOpen = false;

    void Start();
    void Update();
    CV_CLASS(DialogueRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(scriptPath, playerName, portraitPath),
             CV_NONSERIALIZED(lastPage, lastResult, wasOpen), CV_METHODS(Start, Update));

private:
    void OpenMessage(float score);
    void LogSettled();
};
}  // namespace Game
