#pragma once
// The options screen of a stored player at home: at its start, when the user profile holds a
// stored player (`UserProfile::HasSavedProfile`), the behaviour makes the options screen
// ("UI/OptionsScreen") under the interface root and logs the seven stored settings and the
// language it opens with, one line:
//
//     Options: toggles 0 1, switches 1 0, volumes 0.50 0.75 0.25, language en
//
// A new player opens nothing. It stands in for the hub's menu button, which is not built: the
// options runs put it on their copy of the home scene.
//
//     + Game.OptionsScreenOpener
//
// Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class OptionsScreenOpener final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr char kPrefabPath[] = "UI/OptionsScreen";
    // The screen this behaviour made, or null.
    VexraEngine::Transform* screen = nullptr;
    void Start();
    // The log line's text after "Options: " for the stored settings and the current language.
    static cv::Str DescribeStoredSettings();
    CV_CLASS(OptionsScreenOpener, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(screen), CV_METHODS(Start));
};
}  // namespace Game
