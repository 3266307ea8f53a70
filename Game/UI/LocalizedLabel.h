#pragma once
// A label's text by localisation key: set from Localization::Get at start and again whenever the
// language-change message (Localization::LanguageChangedMessage) reaches the object through its
// UI root's broadcast. An empty key leaves the label as it is. Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
class LocalizedLabel final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str key;

    void Start() { OnLocalize(); }
    // Sets the label beside it to the key's text in the current language.
    void OnLocalize();
    CV_CLASS(LocalizedLabel, VexraEngine::MonoBehaviour, CV_SERIALIZED(key), CV_METHODS(Start, OnLocalize));
};
}  // namespace Game
