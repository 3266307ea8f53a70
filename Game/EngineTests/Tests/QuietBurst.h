#pragma once
// A particle system that does not play on awake, on a new scene child of the parent: the bursts
// the presentation popups' tests hand their popups.
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Particles/ParticleSystem.h"

inline VexraEngine::ParticleSystem* QuietBurst(VexraEngine::Transform* parent, const char* name)
{
    VexraEngine::GameObject* holder = MakeSceneChild(parent, name);
    auto* native = static_cast<GameObject*>(Scripting::NativePointerOfWrapper(holder));
    auto* system = static_cast<::ParticleSystem*>(AddComponent(*native, ::ParticleSystem::GetClassTypeStatic()));
    system->SetPlayOnAwakeRecursive(false);
    return cv::As<VexraEngine::ParticleSystem>(Scripting::WrapperForObject(system));
}
