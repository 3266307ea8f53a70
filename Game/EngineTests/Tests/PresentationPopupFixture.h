#pragma once
// The presentation popups' tests (the effect popups, the cut-in, the dialogue presenter): a popup
// session with the game log captured and the clock's first frames behind (each frame now 0.1 s),
// and particle systems that do not play on awake for the popups' bursts.
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Common/GameLog.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/PopupSessionFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Particles/ParticleSystem.h"

// A particle system that does not play on awake, on a new scene child of the parent.
inline VexraEngine::ParticleSystem* QuietBurst(VexraEngine::Transform* parent, const char* name)
{
    VexraEngine::GameObject* holder = MakeSceneChild(parent, name);
    auto* native = static_cast<GameObject*>(Scripting::NativePointerOfWrapper(holder));
    auto* system = static_cast<::ParticleSystem*>(AddComponent(*native, ::ParticleSystem::GetClassTypeStatic()));
    system->SetPlayOnAwakeRecursive(false);
    return cv::As<VexraEngine::ParticleSystem>(Scripting::WrapperForObject(system));
}

class PresentationPopupTest : public PopupSessionTest
{
protected:
    void SetUp() override
    {
        PopupSessionTest::SetUp();
        CapturedLog::Lines().clear();
        Game::GameLog::SetSink(&CapturedLog::Capture);
        Step(3);
    }
    void TearDown() override
    {
        Game::GameLog::SetSink(nullptr);
        PopupSessionTest::TearDown();
    }
};
