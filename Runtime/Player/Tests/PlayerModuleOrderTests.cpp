// The player's module and class start-up: the modules publish their services before the classes'
// set-up, so the property bindings the particle system and the skinned mesh renderer register
// there reach the animation module's binding cache.
#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationBindingRegistry.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Graphics/RendererAnimationBinding.h"
#include "Runtime/Graphics/SkinnedMeshRenderer.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Particles/ParticleAnimationBinding.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerInitialization.h"

TEST(PlayerModuleOrderTest, ClassesRegisteringPropertyBindingsAtSetUpReachTheAnimationService)
{
    TypeRegistryStartup();
    TypeRegistry& registry = *GetTypeRegistry();
    RegisterPlayerClasses(registry);
    InitializeTypes(registry);
    CleanupMessageSystem();
    InitializeMessageSystem(&registry);
    GetAnimationBindingRegistry().Clear();

    StartModulesThenClasses(registry);
    MessageHandler::Get().InitializeClasses();
    Object::InitializeObjectModel();
    ASSERT_NE(GetIAnimation(), nullptr);
    EXPECT_EQ(GetAnimationBindingRegistry().Find(*ParticleSystem::GetClassTypeStatic(), kParticleSystemBindingType),
              &GetParticleSystemAnimationBinding());
    EXPECT_EQ(GetAnimationBindingRegistry().Find(*SkinnedMeshRenderer::GetClassTypeStatic(), kBlendShapeWeightBindingType),
              &GetBlendShapeWeightBinding());

    CleanupModules();
    EXPECT_EQ(GetIAnimation(), nullptr);
    CallCleanupClassCallbacks(registry);
    GetAnimationBindingRegistry().Clear();
    CleanupMessageSystem();
    TypeRegistryCleanup();
}
