#pragma once
// The menu screen manager in its least form, until the detail panels build it in place: its two
// menu slots (the windows the menu screens open in), the back key's use of them and the closing of
// both (an item's use asks for it). The instance is the last one awake and not destroyed. Main
// thread only.
#include "Game/Common/GameNamespace.h"

#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
class MenuScreenManager final : public VexraEngine::MonoBehaviour
{
public:
    cv::Ref<VexraEngine::GameObject> slot0;
    cv::Ref<VexraEngine::GameObject> slot1;

    // The live instance, or null.
    static MenuScreenManager* GetInstance();
    void Awake();
    void OnDestroy();
    // Closes (deactivates) the window of slot 1 when it is active, else that of slot 0; false when
    // neither is open.
    bool CloseTopWindow();
    // Closes the shown menu screen when there is one; true when it did.
    bool HandleBackKey() { return CloseTopWindow(); }
    // Closes the windows of both slots.
    void CloseAll();

    CV_CLASS(MenuScreenManager, VexraEngine::MonoBehaviour, CV_SERIALIZED(slot0, slot1),
             CV_METHODS(Awake, OnDestroy, CloseTopWindow, HandleBackKey, CloseAll));
};
}  // namespace Game
