#pragma once
// The base of the full-screen overlay managers (the highlight pointer, Game/UI/Guide/HighlightPointer.h):
// an overlay object under the interface root whose full-screen collider blocks the touches to
// everything under it while it is active, and the virtual Hide that Close calls only while the
// overlay is shown.
//
//     GameObject* overlay = Game::SceneMoverBehaviour02::CreateUiObject(CV_LIT(u"Pointer"));
//     auto* pointer = overlay->AddComponent<Game::HighlightPointer>();
//     pointer->Close();   // Hide, when shown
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
    static constexpr const char* kRootTag = "UIRoot";
    // The overlay's layer and its blocker's size (beyond any screen in interface units).
    static constexpr int32_t kOverlayLayer = 10;
    static constexpr float kBlockerSize = 1400.0f;

    // Hide when the object is active in the hierarchy (true); else nothing (false).
    bool Close();
    // The object exists and is active in the hierarchy.
    bool IsShown();
    // What the overlay does to close; nothing here.
    virtual void Hide() {}
    // A new object of the name on the overlay layer under the object tagged "UIRoot" (at the
    // scene's top when none is tagged), at its origin at scale 1, with an empty kit sprite and a
    // collider of 1400 x 1400 x 0: the blocker.
    static VexraEngine::GameObject* CreateUiObject(cv::Str name);

    CV_CLASS(SceneMoverBehaviour02, VexraEngine::MonoBehaviour);
};
}  // namespace Game
