#pragma once
// A label's text by localisation key: set from Localization::Get at start, each time it is enabled
// (a label hidden while the language changed reads the new one when shown again) and whenever the
// language-change message (Localization::LanguageChangedMessage) reaches the object through its
// UI root's broadcast. An empty key leaves the label as it is. Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class LocalizedLabel final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str key;

    void Start() { OnLocalize(); }
    void OnEnable() { OnLocalize(); }
    // Sets the label beside it to the key's text in the current language.
    void OnLocalize();
    CV_CLASS(LocalizedLabel, VexraEngine::MonoBehaviour, CV_SERIALIZED(key), CV_METHODS(Start, OnEnable, OnLocalize));
};
}  // namespace Game
