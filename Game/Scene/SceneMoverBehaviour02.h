#pragma once
// The base of the self-creating modal panels (the message boxes' manager, the highlight pointer):
// a host object under the interface root whose full-screen collider blocks the touches to
// everything under it while it is active, and the virtual OnHide that HideIfShown calls only while
// the panel is shown.
//
//     GameObject* overlay = Game::SceneMoverBehaviour02::CreateHostObject(CV_LIT(u"Pointer"));
//     auto* pointer = overlay->AddComponent<Game::HighlightPointer>();
//     pointer->HideIfShown();   // OnHide, when shown
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class SceneMoverBehaviour02 : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char* PanelRootTag = "UIRoot";
    // The overlay's layer and its blocker's size (beyond any screen in interface units).
    static constexpr int32_t kOverlayLayer = 10;
    static constexpr float kBlockerSize = 1400.0f;

    // OnHide when the object is active in the hierarchy (true); else nothing (false).
    bool HideIfShown();
    // The object exists and is active in the hierarchy.
    bool IsShown();
    // What the panel does to close; nothing here.
    virtual void OnHide() {}
    // A new object of the name on the overlay layer under the object tagged "UIRoot" (at the
    // scene's top when none is tagged), at its origin at scale 1, with an empty kit sprite and a
    // collider of 1400 x 1400 x 0: the blocker.
    static VexraEngine::GameObject* CreateHostObject(cv::Str name);

    CV_CLASS(SceneMoverBehaviour02, VexraEngine::MonoBehaviour);
};
}  // namespace Game
